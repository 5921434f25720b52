// What the user sees and what the hit tests answer, for whole scenes painted through the
// real surface: the images and answers are compared with reference files recorded from a
// known-good build, so any change in the drawing path that moves a single pixel or flips a
// single hit-test answer shows up here. Set VELLUMO_RECORD_RENDER=1 to rewrite the references
// after an intended change in what is drawn.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTextStream>

#include "Glyphon2.h"
#include "proptext.h"
#include "registry.h"
#include "test_support.h"

namespace {

QString RefPath(const QString& name) { return SourcePath(QStringLiteral("tests/fixtures/render/") + name); }

bool Recording() { return qEnvironmentVariableIntValue("VELLUMO_RECORD_RENDER") == 1; }

// For every grid point: which object the surface hands the mouse to, and which objects say
// the point is over them.
QString HitAnswers(TControlHost& host, int step) {
  const QList<TDrawObject*> objs = DrawObjectsOf(&host);
  QString out;
  QTextStream s(&out);
  for (int y = 0; y < host.height(); y += step)
    for (int x = 0; x < host.width(); x += step) {
      TControl* top = host.ControlAtPos(TPoint(x, y));
      QStringList over;
      const TPoint screen = host.ClientToScreen(TPoint(x, y));
      for (int i = 0; i < objs.size(); ++i)
        if (objs[i]->PointOverObject(screen)) over << QString::number(i);
      if (!top && over.isEmpty()) continue;
      s << x << ' ' << y << ' ' << (top ? host.IndexOf(top) : -1) << ' ' << over.join(',') << '\n';
    }
  return out;
}

// Compares a painted scene and its hit answers with the recorded ones (or records them).
void CheckScene(TControlHost& host, const QString& name, int step = 3) {
  const QImage shot = host.grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QString hits = HitAnswers(host, step);
  if (Recording()) {
    QDir().mkpath(RefPath(QString()));
    ASSERT_TRUE(shot.save(RefPath(name + ".png")));
    QFile f(RefPath(name + ".hits"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(hits.toUtf8());
    return;
  }
  QImage ref(RefPath(name + ".png"));
  ASSERT_FALSE(ref.isNull()) << "no reference image for " << name.toStdString();
  ref = ref.convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(shot.size(), ref.size());
  int differing = 0;
  QPoint first(-1, -1);
  for (int y = 0; y < ref.height(); ++y)
    for (int x = 0; x < ref.width(); ++x)
      if (shot.pixel(x, y) != ref.pixel(x, y)) {
        if (differing++ == 0) first = QPoint(x, y);
      }
  if (differing) shot.save(QDir::tempPath() + "/render-" + name + ".png");
  EXPECT_EQ(differing, 0) << name.toStdString() << ": first differing pixel at " << first.x() << "," << first.y()
                          << " (new image saved under " << QDir::tempPath().toStdString() << ")";
  QFile f(RefPath(name + ".hits"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QStringList want = QString::fromUtf8(f.readAll()).split('\n');
  const QStringList got = hits.split('\n');
  ASSERT_EQ(got.size(), want.size()) << name.toStdString() << ": hit answers differ in number";
  for (int i = 0; i < want.size(); ++i) ASSERT_EQ(got[i], want[i]) << name.toStdString() << ": hit answer " << i;
}

// The surface painted in tiles, as a series of partial repaints would paint it.
QImage PaintInTiles(TControlHost& host, int tile) {
  QImage img(host.size(), QImage::Format_RGB32);
  QPainter p(&img);
  for (int y = 0; y < img.height(); y += tile)
    for (int x = 0; x < img.width(); x += tile) {
      const QRect clip(x, y, tile, tile);
      p.fillRect(clip, ToQColor(host.Color()));
      host.PaintControls(&p, clip);
    }
  return img;
}

class RenderTest : public ::testing::Test {
 protected:
  RenderTest() {
    RegisterGlyphonClasses();
    host.resize(640, 480);
    host.move(0, 0);
    host.show();
  }
  template <class T>
  T* Add(TPoint a, TPoint b) {
    auto* o = new T(&owner);
    o->SetParent(&host);
    o->MoveBtnTo(0, host.ClientToScreen(a));
    o->MoveBtnTo(1, host.ClientToScreen(b));
    host.grab();  // lets the object fit its bounds to the buttons before the next edit
    return o;
  }
  static void SetText(TSolidWithText* o, const QStringList& lines) {
    TStrings s;
    for (const QString& l : lines) s.Add(l);
    o->SetStrings(&s);
  }
  QObject owner;
  TControlHost host;
};

TEST_F(RenderTest, CatalogueDocument) {
  host.resize(900, 700);
  QString error;
  ASSERT_TRUE(LoadDocumentFile(SourcePath("tests/fixtures/catalogue.vlmx"), &owner, &host, nullptr, &error))
      << error.toStdString();
  CheckScene(host, QStringLiteral("catalogue"));
  // The same drawing with every object selected: frames and buttons on top.
  for (TDrawObject* o : DrawObjectsOf(&host)) o->SetFocused(true);
  CheckScene(host, QStringLiteral("catalogue-focused"));
}

// Shadows in colour on both sides, turned text, a balloon, filled and open arrow heads,
// wide dashed lines, and lines hanging on solids, some of them overlapping.
TEST_F(RenderTest, ShadowsTextArrowsAndAttachedLines) {
  auto* box = Add<TRectangle>(TPoint(40, 40), TPoint(200, 120));
  SetText(box, {"Turned", "text"});
  box->SetShadowSize(6);
  box->SetColorShadow(RGB(120, 120, 160));
  box->SetColor(RGB(255, 250, 200));
  box->SetAngle(30);

  auto* dia = Add<TDiamond>(TPoint(330, 50), TPoint(470, 170));
  SetText(dia, {"Yes?"});
  dia->SetShadowSize(-5);
  dia->SetColorShadow(RGB(200, 80, 80));

  auto* ell = Add<TEllipse>(TPoint(120, 260), TPoint(280, 360));
  SetText(ell, {"Balloon"});
  ell->SetBalloonPoint(bpTopRight);

  auto* rounded = Add<TRectangle>(TPoint(420, 300), TPoint(600, 420));
  rounded->SetRounded(true);
  rounded->Pen()->SetWidth(5);
  rounded->Pen()->SetColor(RGB(0, 90, 0));

  auto* l1 = Add<TLine>(TPoint(10, 10), TPoint(20, 20));
  l1->SetConnection1(box);
  l1->SetConnection2(dia);
  l1->SetArrow2(true);
  l1->SetArrow1(true);

  auto* z = Add<TZLine>(TPoint(10, 10), TPoint(20, 20));
  z->SetConnection1(dia);
  z->SetConnection2(rounded);
  z->SetArrow2(true);
  z->Pen()->SetStyle(psDash);
  z->Pen()->SetWidth(4);
  z->Pen()->SetColor(RGB(0, 0, 200));

  auto* ll = Add<TLLine>(TPoint(10, 10), TPoint(20, 20));
  ll->SetConnection1(ell);
  ll->SetConnection2(rounded);
  ll->SetOrientation(oVertical);
  ll->SetArrow1(true);
  ll->SetShadowSize(3);
  ll->SetColorShadow(RGB(150, 150, 150));

  // A free line crossing everything, with a dotted thin pen.
  auto* free = Add<TLine>(TPoint(5, 470), TPoint(630, 5));
  free->Pen()->SetWidth(1);
  free->Pen()->SetStyle(psDot);

  CheckScene(host, QStringLiteral("scene"));
  // Lines painted straight onto the surface come out the same when only parts are repainted.
  const QImage whole = host.grab().toImage().convertToFormat(QImage::Format_RGB32);
  for (int tile : {37, 64}) EXPECT_EQ(PaintInTiles(host, tile), whole) << "tiles of " << tile;
  box->SetFocused(true);
  z->SetFocused(true);
  free->SetFocused(true);
  CheckScene(host, QStringLiteral("scene-focused"));
}

// Parts drawn in the surface's own colour are holes that let what lies beneath show through,
// and are not hits; so are lines drawn in that colour.
TEST_F(RenderTest, ObjectsInTheTransparentColour) {
  auto* under = Add<TRectangle>(TPoint(60, 60), TPoint(300, 260));
  under->SetColor(RGB(40, 120, 200));
  auto* hole = Add<TEllipse>(TPoint(150, 120), TPoint(420, 330));
  hole->SetColor(ColorToRGB(clBtnFace));
  auto* ghost = Add<TLine>(TPoint(20, 300), TPoint(500, 40));
  ghost->Pen()->SetColor(ColorToRGB(clBtnFace));
  ghost->Pen()->SetWidth(6);
  ghost->SetArrow2(true);
  ghost->SetColorShadow(RGB(0, 0, 0));
  CheckScene(host, QStringLiteral("keycolour"));
}

}  // namespace
