// The arc, the junction point and the bitmap picture: angle normalisation and relative
// rotation of the wedge, the point's margin, disc and z-order, and the picture's natural
// size, stretching, transparency, tight connection points, rotation by resampling, damaged
// input, merging and the document round trip of its data block.
//
// Pictures are made in the test (QImage -> BMP bytes). An arc starts as the 100 x 100 base
// object (margin 6, buttons at (6, 6) and (94, 94)); a picture has pen width 1, no shadow
// and margin 6.
#include "arcpointpic.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "Glyphon2.h"
#include "docfile.h"
#include "lines.h"
#include "proptext.h"
#include "registry.h"
#include "surface_fixture.h"
#include "test_support.h"
#include "tstrings.h"

namespace {

constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kBlue = 0xFF0000FF;
constexpr QRgb kGreen = 0xFF00FF00;
constexpr QRgb kKey = 0xFFFF00FF;  // magenta: the transparent colour of the test pictures

QByteArray BmpBytes(const QImage& img) { return ImageFileBytes(img, "BMP"); }

// A w x h red picture with a blue pixel at its top-left corner, so turns show, and the key
// colour at its bottom-left corner, which makes only that pixel transparent.
QImage Picture(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(kRed);
  img.setPixel(0, 0, kBlue);
  img.setPixel(0, h - 1, kKey);
  return img;
}

// A picture whose left half (and so its bottom-left pixel) is the transparent key colour.
QImage HalfTransparent(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.setPixel(x, y, x < w / 2 ? kKey : kRed);
  return img;
}

QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
  const QString path = dir.filePath(name);
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
  return path;
}

constexpr QRgb kSilver = 0xFFC0C0C0;
constexpr QRgb kWhite = 0xFFFFFFFF;

// The extent of the box of buttons 0 and 1.
TPoint Extent(const TDrawObject& o) {
  return TPoint(o.Button(1).X - o.Button(0).X, o.Button(1).Y - o.Button(0).Y);
}

// Empty when the two texts agree; else the first line where they part.
std::string FirstDifference(const QStringList& a, const QStringList& b) {
  for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i)
    if (a.value(i) != b.value(i))
      return QStringLiteral("line %1: '%2' vs '%3'").arg(i + 1).arg(a.value(i), b.value(i)).toStdString();
  return {};
}

QStringList PropText(TDrawObject& o) {
  o.SaveToPropStrings();
  return o.PropStrings();
}

}  // namespace

// ---- TArc ----

TEST(Arc, AnglesAreBroughtIntoOneTurn) {
  struct Case {
    int in, stored;
  };
  const Case cases[] = {{-30, 330}, {725, 5}, {360, 0}, {-360, 0}, {359, 359}, {-721, 359}, {90, 90}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    TArc a(nullptr);
    a.SetAngle1(c.in);
    a.SetAngle2(c.in);
    EXPECT_EQ(a.Angle1(), c.stored);
    EXPECT_EQ(a.Angle2(), c.stored);
  }
}

TEST(Arc, DefaultWedgeHasItsNotchOnTheRightAndTurnsWithRotation) {
  TArc a(nullptr);
  EXPECT_EQ(a.Angle1(), 45);
  EXPECT_EQ(a.Angle2(), 0);
  EXPECT_EQ(a.Button(0), TPoint(6, 6));
  EXPECT_EQ(a.Button(1), TPoint(94, 94));
  // Centre (50, 50): the notch spans 0..45 degrees, up and to the right.
  const TPoint inNotch(80, 40), left(20, 50), below(50, 80), upLeft(40, 20);
  QImage img = Render(a);
  EXPECT_EQ(img.pixel(inNotch.X, inNotch.Y), kSilver);
  EXPECT_EQ(img.pixel(left.X, left.Y), kWhite);
  EXPECT_EQ(img.pixel(below.X, below.Y), kWhite);
  EXPECT_EQ(img.pixel(upLeft.X, upLeft.Y), kWhite);

  a.BeginTransform();
  a.Rotate(90);  // the notch moves to 90..135: up and to the left
  a.EndTransform();
  EXPECT_EQ(a.Button(0), TPoint(6, 6));
  EXPECT_EQ(a.Button(1), TPoint(94, 94));
  img = Render(a);
  EXPECT_EQ(img.pixel(inNotch.X, inNotch.Y), kWhite);
  EXPECT_EQ(img.pixel(upLeft.X, upLeft.Y), kSilver);
}

TEST(Arc, RotationIsRelativeToTheStartOfTheTransform) {
  TArc a(nullptr);
  a.BeginTransform();
  a.Rotate(90);
  EXPECT_EQ(a.Angle1(), 135);
  EXPECT_EQ(a.Angle2(), 90);
  a.Rotate(180);  // a further 90, not 180
  EXPECT_EQ(a.Angle1(), 225);
  EXPECT_EQ(a.Angle2(), 180);
  a.Rotate(540);  // the same turn once more changes nothing
  EXPECT_EQ(a.Angle1(), 225);
  a.EndTransform();

  a.BeginTransform();
  a.Rotate(-90);
  EXPECT_EQ(a.Angle1(), 135);
  EXPECT_EQ(a.Angle2(), 90);
  a.EndTransform();
}

TEST(Arc, RotateOutsideATransformRaisesItsOwnMessage) {
  TArc a(nullptr);
  try {
    a.Rotate(30);
    FAIL() << "no error";
  } catch (const EToolkitError& e) {
    EXPECT_STREQ(e.what(), "Error: Rotate() without BeginRotate().");
  }
  EXPECT_EQ(a.Angle1(), 45);
}

TEST(Arc, RegularKeepsTheBoxSquare) {
  TArc a(nullptr);
  a.DoBtnMove(1, TPoint(150, 80));
  EXPECT_EQ(a.Button(1), TPoint(150, 80));
  a.SetRegular(true);
  EXPECT_EQ(a.Button(1), TPoint(150, 150));
  // The pointer's Y is ignored on either corner.
  a.DoBtnMove(1, TPoint(50, 999));
  EXPECT_EQ(a.Button(1), TPoint(50, 50));
  a.DoBtnMove(0, TPoint(20, -400));
  EXPECT_EQ(a.Button(0), TPoint(20, 20));
  a.PreparePaint();
  EXPECT_EQ(a.Width(), a.Height());
  // Turning it off again leaves the shape alone.
  a.SetRegular(false);
  a.DoBtnMove(1, TPoint(60, 30));
  EXPECT_EQ(a.Button(1), TPoint(60, 30));
}

// ---- TSolidPoint ----

TEST(SolidPoint, MarginFollowsPenShadowAndButtonSize) {
  struct Case {
    int pen, shadow, btn, margin;
  };
  const Case cases[] = {
      {3, -2, 4, 6},    // the defaults: the button size wins over 2 + 4
      {10, 0, 4, 17},   // 2 + 15
      {3, 20, 4, 24},   // 20 + 4
      {1, -2, 10, 12},  // the button size + 2
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.margin);
    TSolidPoint p(nullptr);
    p.SetButtonSize(c.btn);
    p.SetShadowSize(c.shadow);
    p.Pen()->SetWidth(c.pen);
    EXPECT_EQ(p.Margin(), c.margin);
    p.PreparePaint();
    EXPECT_EQ(p.Width(), 2 * c.margin);
    EXPECT_EQ(p.Height(), 2 * c.margin);
    EXPECT_EQ(p.Button(0), TPoint(c.margin, c.margin));
  }
}

TEST(SolidPoint, CreatedAsATwelvePixelSquareWithOneButtonAtItsCentre) {
  TSolidPoint p(nullptr);
  EXPECT_EQ(p.ButtonCount(), 1);
  EXPECT_EQ(p.Pen()->Width(), 3);
  EXPECT_EQ(p.Width(), 12);
  EXPECT_EQ(p.Height(), 12);
  EXPECT_EQ(p.Button(0), TPoint(6, 6));
  EXPECT_EQ(p.ObjectMidPoint(), p.Button(0));
}

TEST(SolidPoint, DrawsADiscInThePenColourOnlyForPensWiderThanTwo) {
  TSolidPoint p(nullptr);
  p.SetShadowSize(0);
  p.Pen()->SetColor(clRed);
  p.Pen()->SetWidth(5);  // R = 4
  QImage img = Render(p);
  const TPoint c = p.Button(0);
  EXPECT_EQ(img.pixel(c.X, c.Y), kRed);
  EXPECT_EQ(img.pixel(c.X - 3, c.Y), kRed);
  EXPECT_EQ(img.pixel(img.width() - 1, c.Y), kSilver);

  p.Pen()->SetWidth(2);  // R = 1: nothing at all
  img = Render(p);
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) ASSERT_EQ(img.pixel(x, y), kSilver) << x << "," << y;
}

TEST_F(SurfaceTest, SolidPointComesToTheFrontWhenALineAttaches) {
  RegisterGlyphonClasses();
  auto* p1 = new TSolidPoint(&owner);
  p1->SetParent(&host);
  p1->SetBounds(100, 100, p1->Width(), p1->Height());
  auto* p2 = new TSolidPoint(&owner);
  p2->SetParent(&host);
  p2->SetBounds(300, 200, p2->Width(), p2->Height());
  TTestBox* box = AddBox(400, 400);
  auto* line = new TLine(&owner);
  line->SetParent(&host);
  ASSERT_EQ(DrawObjectsOf(&host).last(), line);

  line->SetConnection1(p1);
  EXPECT_EQ(DrawObjectsOf(&host).last(), p1);
  // A line from a point to another solid: the point is raised, the other solid is not.
  auto* second = new TLine(&owner);
  second->SetParent(&host);
  second->SetConnection1(box);
  EXPECT_EQ(DrawObjectsOf(&host).last(), second);
  second->SetConnection2(p2);
  EXPECT_EQ(DrawObjectsOf(&host).last(), p2);
  EXPECT_LT(DrawObjectsOf(&host).indexOf(box), DrawObjectsOf(&host).indexOf(second));

  // Both ends of the first line meet the points at their centres.
  line->SetConnection2(p2);
  const QList<TDrawObject*> order = DrawObjectsOf(&host);
  EXPECT_GT(order.indexOf(p1), order.indexOf(line));
  EXPECT_GT(order.indexOf(p2), order.indexOf(line));
  EXPECT_EQ(line->ClientToScreen(line->Button(0)), p1->ClientToScreen(p1->Button(0)));
  EXPECT_EQ(line->ClientToScreen(line->Button(line->ButtonCount() - 1)), p2->ClientToScreen(p2->Button(0)));

  // A document keeps the order it was saved in: a line stacked above a point it meets stays
  // above it when read back.
  line->BringToFront();
  for (TDrawObject* o : DrawObjectsOf(&host)) AssignUniqueName(o);
  QStringList doc;
  SaveObjectsToStrings(DrawObjectsOf(&host), doc);
  QObject owner2;
  TControlHost host2;
  LoadObjectsFromStrings(doc, &owner2, &host2, nullptr);
  QStringList names;
  for (TDrawObject* o : DrawObjectsOf(&host2)) names << o->Name();
  QStringList saved;
  for (TDrawObject* o : DrawObjectsOf(&host))
    if (o != box) saved << o->Name();  // the test box is no catalogue class and is not read
  EXPECT_EQ(names.join(' ').toStdString(), saved.join(' ').toStdString());
  auto* readLine = qobject_cast<TLine*>(DrawObjectsOf(&host2).last());
  ASSERT_NE(readLine, nullptr);
  EXPECT_NE(readLine->Connection1(), nullptr);

  // So does a line that has no identifier of its own (a hand-written document or a paste).
  qsizetype lastHeader = doc.size() - 1;
  while (lastHeader > 0 && !doc.at(lastHeader).startsWith('[')) --lastHeader;
  for (qsizetype i = doc.size() - 1; i > lastHeader; --i)
    if (doc.at(i).startsWith("ObjId=")) doc.removeAt(i);
  QObject owner3;
  TControlHost host3;
  LoadObjectsFromStrings(doc, &owner3, &host3, nullptr);
  names.clear();
  for (TDrawObject* o : DrawObjectsOf(&host3)) names << o->Name();
  EXPECT_EQ(names.join(' ').toStdString(), saved.join(' ').toStdString());
  EXPECT_NE(qobject_cast<TLine*>(DrawObjectsOf(&host3).last())->Connection1(), nullptr);
}

// ---- TPic ----

class PicTest : public SurfaceTest {
 protected:
  TPic* AddPic(int left, int top, const QImage& img) {
    auto* p = new TPic(&owner);
    p->SetParent(&host);
    p->SetBounds(left, top, p->Width(), p->Height());
    p->LoadPicFromFile(WriteFile(dir, QStringLiteral("p%1.bmp").arg(++files), BmpBytes(img)));
    return p;
  }
  QTemporaryDir dir;
  int files = 0;
};

TEST_F(PicTest, LoadedPictureShowsAtItsNaturalSizeAndKeepsTheFileBytes) {
  const QByteArray bytes = BmpBytes(Picture(40, 30));
  auto* p = new TPic(&owner);
  p->SetParent(&host);
  p->SetBounds(50, 60, 100, 100);
  p->LoadPicFromFile(WriteFile(dir, "a.bmp", bytes));
  EXPECT_EQ(p->DataStream()->Data(), bytes);
  EXPECT_EQ(p->Margin(), 6);
  EXPECT_EQ(p->Button(0), TPoint(6, 6));
  EXPECT_EQ(p->Button(1), TPoint(46, 36));
  EXPECT_EQ(p->BoundsRect(), TRect(50, 60, 50 + 52, 60 + 42));
  EXPECT_EQ(p->Bitmap()->Width(), 52);

  const QImage shown = Paint();
  EXPECT_EQ(shown.pixel(50 + 6, 60 + 6), kBlue);
  EXPECT_EQ(shown.pixel(50 + 6 + 39, 60 + 6 + 29), kRed);
  // A picture casts no shadow, whatever its shadow size.
  p->SetColorShadow(clGreen);
  p->SetShadowSize(5);
  const QImage again = Paint();
  EXPECT_EQ(again.pixel(50 + 6 + 39, 60 + 6 + 29), kRed);
  EXPECT_NE(again.pixel(50 + 6 + 39 + 4, 60 + 6 + 29 + 4), 0xFF008000);

  QString reason;
  const QString out = dir.filePath("out.bmp");
  ASSERT_TRUE(p->SavePicToFile(out, &reason)) << reason.toStdString();
  QFile f(out);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), bytes);
}

TEST_F(PicTest, ButtonsResizeOnlyWhileStretchedAndSwitchingBackSnapsToThePicture) {
  TPic* p = AddPic(100, 100, Picture(40, 30));
  Paint();
  Click(OnSurface(p, 0));
  ASSERT_TRUE(p->Focused());
  // Not stretched: pressing the corner button moves the whole picture instead.
  const TRect before = p->BoundsRect();
  Drag(OnSurface(p, 1), TPoint(OnSurface(p, 1).X + 30, OnSurface(p, 1).Y + 20));
  Paint();
  EXPECT_EQ(p->Width(), before.Width());
  EXPECT_EQ(p->Height(), before.Height());

  p->SetStretch(true);
  const TPoint corner = OnSurface(p, 1);
  Drag(corner, TPoint(corner.X + 40, corner.Y + 30));
  Paint();
  EXPECT_EQ(Extent(*p), TPoint(80, 60));
  // Stretched to twice its size: the blue corner pixel covers 2 x 2 screen pixels.
  p->SetFocused(false);
  QImage shown = Paint();
  const TPoint b0 = OnSurface(p, 0);
  EXPECT_EQ(shown.pixel(b0.X + 1, b0.Y + 1), kBlue);
  EXPECT_EQ(shown.pixel(b0.X + 2, b0.Y + 2), kRed);

  p->SetStretch(false);
  Paint();
  EXPECT_EQ(Extent(*p), TPoint(40, 30));
  EXPECT_EQ(p->Width(), 52);
}

TEST_F(PicTest, TransparentColourIsTheBottomLeftPixelAndCanBeSwitchedOff) {
  TPic* p = AddPic(10, 10, HalfTransparent(20, 10));
  const QImage on = Render(*p);
  EXPECT_EQ(on.pixel(6 + 2, 6 + 5), kSilver);
  EXPECT_EQ(on.pixel(6 + 15, 6 + 5), kRed);
  p->SetTransparent(false);
  const QImage off = Render(*p);
  EXPECT_EQ(off.pixel(6 + 2, 6 + 5), kKey);
  // Not written: a document always gives a transparent picture.
  for (const QString& line : PropText(*p)) EXPECT_FALSE(line.startsWith("Transparent")) << line.toStdString();
}

TEST_F(PicTest, TightConnectionsReachTheFirstOpaquePixelTowardTheMiddle) {
  TPic* p = AddPic(200, 100, HalfTransparent(40, 40));
  Paint();
  const int m = p->Margin();
  const TPoint fromLeft = p->ClientToScreen(TPoint(-300, p->ObjectMidPoint().Y));
  const TPoint box = p->ClientToScreen(TPoint(m, p->ObjectMidPoint().Y));
  EXPECT_EQ(p->ClosestScreenPt(fromLeft), box);
  // A line attached from the left meets the box edge...
  auto* line = new TLine(&owner);
  line->SetParent(&host);
  line->SetBounds(0, 100, 100, 100);
  line->SetConnection2(p);
  auto lineEndX = [&] {
    return p->ScreenToClient(line->ClientToScreen(line->Button(line->ButtonCount() - 1))).X;
  };
  EXPECT_EQ(lineEndX(), m);

  p->SetTightConnections(true);
  // ...and moves to the picture's outline at the next paint.
  Paint();
  EXPECT_EQ(lineEndX(), m + 20);
  const TPoint tight = p->ScreenToClient(p->ClosestScreenPt(fromLeft));
  // The first red column is 20; the walk follows the line from the left edge toward the
  // middle, so it arrives a little below where it started.
  EXPECT_EQ(tight.X, m + 20);
  EXPECT_GE(tight.Y, p->ObjectMidPoint().Y);
  EXPECT_LE(tight.Y, p->ObjectMidPoint().Y + m);
  EXPECT_EQ(PixelOf(p->Picture(), tight.X - m, tight.Y - m), RGB(255, 0, 0));
  EXPECT_EQ(PixelOf(p->Picture(), tight.X - m - 1, tight.Y - m), RGB(255, 0, 255));

  // From the right the picture is opaque at once: the box rule stands.
  const TPoint fromRight = p->ClientToScreen(TPoint(900, p->ObjectMidPoint().Y));
  // (the walk starts on the picture's last column)
  EXPECT_EQ(p->ClosestScreenPt(fromRight),
            p->ClientToScreen(TPoint(p->Width() - m - 1, p->ObjectMidPoint().Y)));

  // Stretched or opaque pictures use the box.
  p->SetStretch(true);
  EXPECT_EQ(p->ClosestScreenPt(fromLeft), box);
  p->SetStretch(false);
  p->SetTransparent(false);
  EXPECT_EQ(p->ClosestScreenPt(fromLeft), box);
}

TEST_F(PicTest, TightConnectionWalkStaysInsideTheVeryPicture) {
  // The middle of the control lies beyond a 4 x 4 picture: the walk stops at its last pixel.
  QImage clear(4, 4, QImage::Format_RGB32);
  clear.fill(kKey);
  TPic* p = AddPic(200, 200, clear);
  p->SetTightConnections(true);
  Paint();
  const int m = p->Margin();
  for (TPoint from : {TPoint(-500, -500), TPoint(600, 600), TPoint(-400, 8), TPoint(8, 700)}) {
    const TPoint r = p->ScreenToClient(p->ClosestScreenPt(p->ClientToScreen(from)));
    EXPECT_TRUE(TRect(m, m, m + 4, m + 4).Contains(r))
        << from.X << "," << from.Y << " -> " << r.X << "," << r.Y;
  }
  // No picture at all: the box rule.
  auto* empty = new TPic(&owner);
  empty->SetParent(&host);
  empty->SetTightConnections(true);
  const TPoint from = empty->ClientToScreen(TPoint(-50, empty->ObjectMidPoint().Y));
  EXPECT_EQ(empty->ScreenToClient(empty->ClosestScreenPt(from)),
            TPoint(empty->Margin(), empty->ObjectMidPoint().Y));
}

TEST_F(PicTest, RotationResamplesFromTheStoredBytesWhichStayAsLoaded) {
  const QImage src = Picture(40, 30);
  TPic* p = AddPic(100, 100, src);
  const QByteArray bytes = p->DataStream()->Data();
  p->SetAngle(90);
  EXPECT_EQ(p->angle(), 90);
  EXPECT_FALSE(p->SavedSizeInfo().isTransforming);
  EXPECT_EQ(p->Picture().width(), 30);
  EXPECT_EQ(p->Picture().height(), 40);
  // Turned clockwise: the blue top-left pixel is now top-right.
  EXPECT_EQ(PixelOf(p->Picture(), 29, 0), RGB(0, 0, 255));
  EXPECT_EQ(PixelOf(p->Picture(), 0, 0), RGB(255, 0, 255));  // from the bottom-left
  EXPECT_EQ(PixelOf(p->Picture(), 1, 0), RGB(255, 0, 0));
  EXPECT_EQ(p->DataStream()->Data(), bytes);
  Paint();
  EXPECT_EQ(Extent(*p), TPoint(30, 40));

  // Every angle starts again from the unturned picture.
  p->SetAngle(180);
  QImage direct;
  RotateBitmap(src.convertToFormat(QImage::Format_RGB32), direct, 180 * M_PI / 180);
  EXPECT_EQ(p->Picture(), direct);
  p->SetAngle(270);
  EXPECT_EQ(p->angle(), -90);
  EXPECT_TRUE(PropText(*p).contains("Angle=-90"));
  p->SetAngle(-360);
  EXPECT_EQ(p->angle(), 0);
  EXPECT_EQ(p->Picture(), src.convertToFormat(QImage::Format_RGB32));
  EXPECT_EQ(p->DataStream()->Data(), bytes);

  try {
    p->Rotate(45);
    FAIL() << "no error";
  } catch (const EToolkitError& e) {
    EXPECT_STREQ(e.what(), "Error: Rotate() without BeginTransform().");
  }
}

TEST(RotateBitmap, TurnsBytesOfAnyWholeBytePixelFormat) {
  // An indexed picture keeps its palette; uncovered corners take the bottom-left colour.
  QImage idx(6, 4, QImage::Format_Indexed8);
  idx.setColorTable({kRed, kGreen, kBlue});
  idx.fill(0);
  idx.setPixel(0, 3, 2);  // bottom-left: blue
  idx.setPixel(5, 0, 1);  // top-right: green
  QImage out;
  RotateBitmap(idx, out, M_PI / 4);
  EXPECT_EQ(out.format(), QImage::Format_Indexed8);
  EXPECT_EQ(out.colorTable(), idx.colorTable());
  EXPECT_EQ(out.size(), QSize(Round(4 * std::sin(M_PI / 4)) + Round(6 * std::cos(M_PI / 4)),
                              Round(6 * std::sin(M_PI / 4)) + Round(4 * std::cos(M_PI / 4))));
  EXPECT_EQ(out.pixelIndex(0, 0), 2);

  // Half a turn of a 24-bit picture puts every pixel at its opposite place.
  QImage rgb(5, 3, QImage::Format_RGB888);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) rgb.setPixel(x, y, qRgb(x * 40, y * 80, 7));
  RotateBitmap(rgb, out, M_PI);
  ASSERT_EQ(out.size(), rgb.size());
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(out.pixel(x, y), rgb.pixel(4 - x, 2 - y)) << x << "," << y;

  // A 1-bit picture is turned as an 8-bit one.
  QImage mono(8, 2, QImage::Format_Mono);
  mono.fill(0);
  RotateBitmap(mono, out, M_PI / 2);
  EXPECT_EQ(out.depth(), 8);
  EXPECT_EQ(out.size(), QSize(2, 8));

  // A turn too small to move any pixel leaves a copy.
  RotateBitmap(rgb, out, 0.1);
  EXPECT_EQ(out, rgb);
}

TEST_F(PicTest, UnreadableFilesAndDamagedPicturesLeaveNoBrokenPicture) {
  TPic* p = AddPic(10, 10, Picture(20, 20));
  const QByteArray good = p->DataStream()->Data();
  // A file that is not there changes nothing.
  p->LoadPicFromFile(dir.filePath("missing.bmp"));
  EXPECT_EQ(p->DataStream()->Data(), good);
  EXPECT_EQ(p->Picture().width(), 20);

  // A header claiming a picture of ten billion pixels is refused before anything is allocated.
  QByteArray absurd = good;
  const qint32 huge = 100000;
  memcpy(absurd.data() + 18, &huge, 4);
  memcpy(absurd.data() + 22, &huge, 4);
  struct Case {
    const char* name;
    QByteArray bytes;
  };
  const Case cases[] = {
      {"not a picture", QByteArray("this is no bitmap at all")},
      {"absurd size", absurd},
      {"empty file", QByteArray()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    p->LoadPicFromFile(WriteFile(dir, "good.bmp", good));  // back to a good picture first
    ASSERT_EQ(p->Picture().width(), 20);
    p->SetAngle(90);
    p->LoadPicFromFile(WriteFile(dir, "bad.bmp", c.bytes));
    EXPECT_EQ(p->DataStream()->Size(), 0);
    EXPECT_TRUE(p->Picture().isNull());
    EXPECT_EQ(p->angle(), 0);
    // Turning an empty picture does nothing harmful and leaves no transform open.
    EXPECT_NO_THROW(p->SetAngle(45));
    EXPECT_FALSE(p->SavedSizeInfo().isTransforming);
    Paint();
    QString reason;
    EXPECT_FALSE(p->SavePicToFile(dir.filePath("nothing.bmp"), &reason));
    EXPECT_FALSE(reason.isEmpty());
  }
}

TEST_F(PicTest, MergeTakesAnotherObjectsImageIntoThePicture) {
  TPic* p = AddPic(100, 100, Picture(20, 20));
  TTestBox* box = AddBox(150, 90);
  box->SetShadowSize(0);
  box->SetColor(clBlue);
  Paint();
  const int m = p->Margin();
  const TRect boxBounds = box->BoundsRect();

  EXPECT_FALSE(p->MergeDrawObjImage(nullptr, clWhite));
  box->SetVisible(false);
  EXPECT_FALSE(p->MergeDrawObjImage(box, clWhite));
  box->SetVisible(true);
  TControlHost other;
  auto* elsewhere = new TTestBox(&owner);
  elsewhere->SetParent(&other);
  EXPECT_FALSE(p->MergeDrawObjImage(elsewhere, clWhite));
  EXPECT_EQ(p->Picture().width(), 20);

  ASSERT_TRUE(p->MergeDrawObjImage(box, clWhite));
  // From the picture's left edge (106) to the box's right edge (250), from the box's top (90)
  // to its bottom (190).
  const int X0 = 106, Y0 = 90, WM = 250 - X0, HM = 190 - Y0;
  EXPECT_EQ(p->BoundsRect(), TRect(X0 - m, Y0 - m, X0 - m + WM + 2 * m, Y0 - m + HM + 2 * m));
  EXPECT_EQ(p->Button(0), TPoint(m, m));
  EXPECT_EQ(p->Button(1), TPoint(m + WM, m + HM));
  EXPECT_EQ(box->BoundsRect(), boxBounds);  // left in place

  // The stream holds the merged picture as a bitmap file.
  QImage stored;
  ASSERT_TRUE(stored.loadFromData(p->DataStream()->Data(), "BMP"));
  EXPECT_EQ(stored.size(), QSize(WM, HM));
  EXPECT_EQ(stored.pixel(0, 106 + 10 - Y0 - 0), kRed);          // the picture, 10 rows down
  EXPECT_EQ(stored.pixel(150 + 50 - X0, 90 + 50 - Y0), kBlue);  // the middle of the box
  EXPECT_EQ(stored.pixel(0, HM - 1), kWhite);                   // uncovered: the given colour
}

TEST_F(PicTest, PropertyTextWritesOnlyWhatDiffersFromTheDefaults) {
  TPic* p = AddPic(10, 10, Picture(8, 8));
  QStringList text = PropText(*p);
  for (const char* key : {"Angle=", "Stretch=", "TightConnections=", "Transparent="})
    EXPECT_FALSE(std::any_of(text.begin(), text.end(), [&](const QString& l) { return l.startsWith(key); }))
        << key;
  p->SetStretch(true);
  p->SetTightConnections(true);
  p->SetAngle(30);
  text = PropText(*p);
  EXPECT_TRUE(text.contains("Angle=30"));
  EXPECT_TRUE(text.contains("Stretch=True"));
  EXPECT_TRUE(text.contains("TightConnections=True"));
  // The data block comes before the angle, so reading finds the unturned picture first.
  const auto data = std::find(text.begin(), text.end(), QStringLiteral("Data={"));
  ASSERT_NE(data, text.end());
  EXPECT_LT(data - text.begin(), text.indexOf("Angle=30"));

  TArc a(nullptr);
  text = PropText(a);
  EXPECT_TRUE(text.contains("Angle1=45"));
  EXPECT_TRUE(text.contains("Angle2=0"));
  EXPECT_FALSE(
      std::any_of(text.begin(), text.end(), [](const QString& l) { return l.startsWith("Regular"); }));
  a.SetRegular(true);
  EXPECT_TRUE(PropText(a).contains("Regular=True"));
}

TEST_F(PicTest, DocumentWithPicturesArcsAndPointsIsAFixedPoint) {
  RegisterGlyphonClasses();
  const QImage src = HalfTransparent(30, 20);
  TPic* turned = AddPic(20, 20, src);
  turned->SetAngle(-90);
  turned->SetTightConnections(true);
  TPic* stretched = AddPic(200, 20, Picture(16, 16));
  stretched->SetStretch(true);
  stretched->MoveBtnTo(1, stretched->ClientToScreen(TPoint(80, 50)));
  auto* empty = new TPic(&owner);
  empty->SetParent(&host);
  auto* arc = new TArc(&owner);
  arc->SetParent(&host);
  arc->SetBounds(300, 200, 100, 100);
  arc->SetRegular(true);
  arc->SetBounds(300, 200, 160, 100);  // stretched by its bounds: no longer square
  arc->SetAngle1(200);
  arc->SetAngle2(-20);
  auto* point = new TSolidPoint(&owner);
  point->SetParent(&host);
  point->SetBounds(400, 400, point->Width(), point->Height());
  auto* line = new TLine(&owner);
  line->SetParent(&host);
  line->SetConnection1(turned);
  line->SetConnection2(point);
  for (TDrawObject* o : DrawObjectsOf(&host)) AssignUniqueName(o);
  Paint();

  QStringList first;
  SaveObjectsToStrings(DrawObjectsOf(&host), first);

  QObject owner2;
  TControlHost host2;
  host2.resize(800, 600);
  LoadObjectsFromStrings(first, &owner2, &host2, nullptr);
  const QList<TDrawObject*> loaded = DrawObjectsOf(&host2);
  ASSERT_EQ(loaded.size(), DrawObjectsOf(&host).size());
  QStringList second;
  SaveObjectsToStrings(loaded, second);
  EXPECT_EQ(FirstDifference(second, first), "");
  host2.grab();  // painting after the read keeps the stored shape as well
  QStringList third;
  SaveObjectsToStrings(DrawObjectsOf(&host2), third);
  EXPECT_EQ(FirstDifference(third, first), "");

  // The picture's bytes came back as loaded, and it shows turned again.
  auto* back = qobject_cast<TPic*>(loaded.at(DrawObjectsOf(&host).indexOf(turned)));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->DataStream()->Data(), turned->DataStream()->Data());
  EXPECT_EQ(back->angle(), -90);
  EXPECT_EQ(back->Picture(), turned->Picture());
  EXPECT_TRUE(back->TightConnections());
  auto* emptyBack = qobject_cast<TPic*>(loaded.at(DrawObjectsOf(&host).indexOf(empty)));
  ASSERT_NE(emptyBack, nullptr);
  EXPECT_TRUE(emptyBack->Picture().isNull());
}

TEST_F(PicTest, DataBlockThatCannotBeShownKeepsItsBytesAndShowsAnEmptyPicture) {
  RegisterGlyphonClasses();
  const QByteArray png = ImageFileBytes(Picture(8, 8), "PNG");
  struct Case {
    const char* name;
    QByteArray bytes;
  };
  const Case cases[] = {
      {"no picture at all", QByteArray("GIF89a but not really")},
      // The signature and the header that gives the size, then nothing.
      {"a picture cut short after its header", png.left(40)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPic* p = AddPic(10, 10, Picture(8, 8));
    AssignUniqueName(p);
    p->DataStream()->Clear();
    p->DataStream()->Write(c.bytes);
    QStringList doc;
    SaveObjectsToStrings({p}, doc);

    QObject owner2;
    TControlHost host2;
    host2.resize(100, 100);
    LoadObjectsFromStrings(doc, &owner2, &host2, nullptr);
    ASSERT_EQ(DrawObjectsOf(&host2).size(), 1);
    auto* back = qobject_cast<TPic*>(DrawObjectsOf(&host2).first());
    ASSERT_NE(back, nullptr);
    const QImage shown = host2.grab().toImage();
    EXPECT_EQ(back->DataStream()->Data(), c.bytes);
    EXPECT_TRUE(back->Picture().isNull());
    EXPECT_EQ(QColor(shown.pixel(back->Left() + 8, back->Top() + 8)),
              host2.palette().color(host2.backgroundRole()));
    EXPECT_EQ(back->BoundsRect(), p->BoundsRect());
    QStringList again;
    SaveObjectsToStrings({back}, again);
    EXPECT_EQ(FirstDifference(again, doc), "");
    delete p;
  }
}

TEST(Catalogue, ArcPointAndPictureAreRegisteredByName) {
  RegisterGlyphonClasses();
  for (const char* name : {"TArc", "TSolidPoint", "TPic"}) {
    SCOPED_TRACE(name);
    const TRegisteredClass* cls = FindRegisteredClass(name);
    ASSERT_NE(cls, nullptr);
    QObject owner;
    TComponent* made = cls->Create(&owner);
    EXPECT_STREQ(made->metaObject()->className(), name);
  }
}

TEST(ArcPointPicDocument, FixtureLoadsWithItsPicturesAndSurvivesAWriteAndARead) {
  const TFixtureDocument doc("arcpointpic.vlmx", 700, 500);
  ASSERT_TRUE(doc.Loaded()) << doc.Error.toStdString();
  int pictures = 0;
  for (TDrawObject* o : doc.Objects)
    if (auto* p = qobject_cast<TPic*>(o)) {
      ++pictures;
      EXPECT_FALSE(p->Picture().isNull()) << p->Name().toStdString();
    }
  EXPECT_EQ(pictures, 3);
  EXPECT_EQ(FirstDifference(doc.Saved(), doc.Lines), "");
}

TEST_F(PicTest, StretchedPastItsOtherCornerThePictureShowsMirrored) {
  TPic* p = AddPic(100, 100, Picture(20, 10));
  p->SetStretch(true);
  // Button 1 dragged to the left of button 0 and above it: mirrored both ways.
  p->MoveBtnTo(1, p->ClientToScreen(TPoint(p->Button(0).X - 40, p->Button(0).Y - 20)));
  const QImage img = Render(*p);
  const int m = p->Margin();
  // The blue top-left pixel of the picture is now at the bottom-right, each covering 2 x 2.
  EXPECT_EQ(img.pixel(m + 39, m + 19), kBlue);
  EXPECT_EQ(img.pixel(m + 1, m + 1), kRed);
  EXPECT_EQ(img.pixel(m + 38, m + 1), kSilver);  // the transparent bottom-left corner
  EXPECT_EQ(img.pixel(m + 36, m + 1), kRed);
}
