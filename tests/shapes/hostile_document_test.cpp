// Documents from hostile or damaged files: what the reader refuses, what it drops, what it
// clamps, and that writing what it read is a fixed point.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <climits>

#include "Glyphon1.h"
#include "Glyphon2.h"
#include "controls.h"
#include "docfile.h"
#include "graphics.h"

namespace {

// Fixture for documents read from text: the shared owner and host serve Load, so objects from Load
// live until the test ends, while OpenPaintSave builds its own and leaves them untouched.
class HostileDocumentTest : public ::testing::Test {
 protected:
  // Section headers name classes, so the classes must be registered once before any test of the
  // suite reads a document.
  static void SetUpTestSuite() { RegisterGlyphonClasses(); }

  // Objects are parented to the fixture's owner and placed on its host; the tests index the result
  // by the section's position in the document.
  QList<TDrawObject*> Load(const QStringList& doc) {
    LoadObjectsFromStrings(doc, &owner, &host, nullptr);
    return DrawObjectsOf(&host);
  }

  // What saving gives after the document was opened and laid out.
  static QStringList OpenPaintSave(const QStringList& doc) {
    // A fresh owner and host on each call, so saving, reopening that output and saving again
    // compares two independent loads rather than objects that were already laid out.
    QObject o;
    TControlHost h;
    LoadObjectsFromStrings(doc, &o, &h, nullptr);
    // Laying out before saving lets the fixed-point check also cover whatever layout changes, not
    // only what reading sets.
    LayOutDrawing(&h);
    const QList<TDrawObject*> objects = DrawObjectsOf(&h);
    QStringList out;
    SaveObjectsToStrings(objects, out);
    return out;
  }

  QObject owner;
  TControlHost host;
};

// Builds a 100 by 60 rectangle section with six buttons at the given left and top; an empty id
// still writes an "ObjId=" line, and the trailing empty string separates it from the next section.
// Rect("B", "00000002", 301, 157) puts B's box at x 301 to 401, y 157 to 217.
QStringList Rect(const QString& name, const QString& id, int left, int top) {
  return {QStringLiteral("[TRectangle:%1]").arg(name), "ButtonCount=6",
          "BtnPoints=(6,6) (94,54) (6,6) (94,6) (94,54) (6,54) ", "Height=60",
          QStringLiteral("Left=%1").arg(left), QStringLiteral("Top=%1").arg(top), "Width=100",
          QStringLiteral("ObjId=%1").arg(id), ""};
}

// Only the second save has to match the first: the first may differ from the input, for instance
// where a damaged block or a second button list was dropped or replaced.
TEST_F(HostileDocumentTest, WritingWhatWasReadIsAFixedPoint) {
  struct Case {
    const char* name;
    QStringList doc;
  };
  // Placed right of and below its solids, so attaching puts its ends left of its client origin.
  const QStringList zLine = {"[TZLine:ZLine1]", "ButtonCount=4", "BtnPoints=(6,6) (50,6) (50,77) (95,77) ",
                             "Left=1000", "Top=1000", "Width=101", "Height=83", "Connection1=00000001",
                             "Connection2=00000002", ""};
  // A picture whose data a later, damaged block replaces, with a line glued tightly to it.
  QStringList pictureThenDamage = {"[TPic:Pic1]", "Left=0", "Top=0", "Width=100", "Height=100", "Data={"};
  {
    // A disc on the transparent colour: glued tightly, a line ends at the disc, not the box.
    QImage picture(80, 80, QImage::Format_RGB32);
    // The disc covers pixels 20 to 60 of the 80-pixel image, so its edge lies 20 pixels inside the
    // box on each side, which is what separates gluing to the disc from gluing to the box.
    picture.fill(QColor(255, 0, 255));
    {
      QPainter p(&picture);
      p.setBrush(Qt::darkBlue);
      p.drawEllipse(QRect(20, 20, 40, 40));
    }
    // The image goes to PNG bytes in memory and EncodeDataBlock turns them into the lines between
    // "Data={" and "}"; the later "Data=A" is the damaged block that comes after it.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    pictureThenDamage << EncodeDataBlock(png) << "}"
                      << "TightConnections=True"
                      << "ObjId=00000001"
                      << "Data=A"
                      << ""
                      << "[TLLine:LLine1]"
                      << "Connection2=00000001"
                      << "";
  }
  // The Z-line pairs differ only by one pixel in B's position, so both parities of the distance
  // between the solids are tried for each orientation.
  const Case cases[] = {
      {"a picture replaced by a damaged data block, a line glued to it", pictureThenDamage},
      {"an angle before the buttons of a diamond",
       {"[TDiamond:Diamond1]", "Angle=30", "ButtonCount=6",
        "BtnPoints=(6,6) (106,66) (6,36) (56,6) (106,36) (56,66) ", "Height=72", "Left=10", "Top=10", "Width=112"}},
      {"an angle before the buttons of an ellipse",
       {"[TEllipse:Ellipse1]", "Angle=45", "BtnPoints=(6,6) (106,66) ", "Height=72", "Left=10", "Top=10",
        "Width=112"}},
      {"an ellipse made regular and turned before a second button list",
       {"[TEllipse:Ellipse1]", "BtnPoints=(7,7) (107,67) ", "Height=74", "Left=260", "Top=220", "Width=114",
        "Angle=-90", "Regular=True", "BtnPoints=(6,6) (94,34) (6,6) (94,6) (94,34) (6,34) ", "Angle=0"}},
      {"a Z line attached while reading, solids an odd distance apart",
       Rect("A", "00000001", 0, 0) + Rect("B", "00000002", 301, 157) + zLine},
      {"a Z line attached while reading, solids an even distance apart",
       Rect("A", "00000001", 0, 0) + Rect("B", "00000002", 302, 157) + zLine},
      {"a vertical Z line attached while reading",
       Rect("A", "00000001", 0, 0) + Rect("B", "00000002", 37, 263) + zLine + QStringList{"Orientation=oVertical"}},
      {"a vertical Z line attached while reading, odd the other way",
       Rect("A", "00000001", 0, 0) + Rect("B", "00000002", 37, 264) + zLine + QStringList{"Orientation=oVertical"}},
      // Attached one end at a time, the line would choose its orientation from its loose second
      // end on one read and from where that end was written on the next.
      {"a turning Z line whose loose end would decide its orientation",
       Rect("A", "00000001", 600, 300) +
           QStringList{"[TEllipse:E]", "BtnPoints=(7,7) (107,107) ", "Height=74", "Left=260", "Top=220",
                       "Width=114", "Regular=True", "ObjId=00000002", ""} +
           QStringList{"[TZLine:ZLine1]", "ButtonCount=4", "BtnPoints=(7,7) (50,7) (50,60) (93,60) ",
                       "Left=150", "Top=210", "Width=100", "Height=74", "Orientation=oVertical",
                       "Connection1=00000001", "Connection2=00000002", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QStringList first = OpenPaintSave(c.doc);
    // Guards against a trivial pass where both saves come out empty and compare equal.
    ASSERT_FALSE(first.isEmpty());
    // Joined into one string so a failure shows the lines that differ.
    EXPECT_EQ(OpenPaintSave(first).join('\n').toStdString(), first.join('\n').toStdString());
  }
}

// With buttons (0,0) and (30000,0) and each new end pushed out by the last segment, the nth button
// would sit at x = 30000 times (n minus 1), so 40 buttons would reach 1170000.
TEST_F(HostileDocumentTest, ALineGrownPastTheCoordinatesStopsGrowingAndIsKept) {
  // Each step of growing pushes the new end out by the last segment (a curve's first new anchor by twice its control distance),
  // so a button count far above the buttons given would run beyond the coordinates a
  // document may use; the next read would then leave the whole object out.
  struct Case {
    const char* name;
    QStringList section;
    int asked;
  };
  const Case cases[] = {
      {"a polyline", {"[TLine:Runaway]", "BtnPoints=(0,0) (30000,0) ", "ButtonCount=40", ""}, 40},
      {"text along a curve whose last anchor is far out",
       {"[TTextBezier:Runaway]", "BtnPoints=(16,86) (126,16) (256,16) (376000", "ButtonCount=6", ""}, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Neighbours before and after the runaway line show that it neither drops out nor takes its
    // neighbours with it; empty ids are accepted.
    const QStringList doc = Rect("Before", "", 0, 0) + c.section + Rect("After", "", 200, 0);
    TControlHost surface;
    QObject o;
    // Stderr is captured so the test can require that reading prints no warning while it stops the
    // growth.
    testing::internal::CaptureStderr();
    LoadObjectsFromStrings(doc, &o, &surface, nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    const QList<TDrawObject*> objects = DrawObjectsOf(&surface);
    ASSERT_EQ(objects.size(), 3);
    EXPECT_EQ(objects[1]->Name(), "Runaway");
    // Fewer buttons than asked shows the growth stopped early rather than running on.
    EXPECT_LT(objects[1]->ButtonCount(), c.asked);
    // Every button inside document coordinates, so a later read keeps the object; the two saves
    // below check exactly that.
    for (const TPoint& p : objects[1]->Buttons()) EXPECT_TRUE(IsDocPoint(p)) << p.X << "," << p.Y;
    EXPECT_EQ(err, "");
    const QStringList first = OpenPaintSave(doc);
    EXPECT_EQ(OpenPaintSave(first).join('\n').toStdString(), first.join('\n').toStdString());
  }
}

// The end is checked in the diamond's own coordinates against the box of its four corners, x 9331
// to 9337 and y -9325 to 9331, so it lies on the sliver and not millions of pixels away.
TEST_F(HostileDocumentTest, ALineAttachedToASqueezedOutlineEndsOnIt) {
  // The diamond's corners make a sliver far to the right of its box's centre, so the line
  // from the centre meets its edges nearly parallel, millions of pixels away.
  const QStringList doc = {"[TDiamond:Diamond1]",
                           "BtnPoints=(6,6) (18662,0) (9334,9331) (9337,3) (9334,-9325) (9331,3) ",
                           "Top=220",
                           "ObjId=00000002",
                           "",
                           "[TZLine:ZLine1]",
                           "Connection2=00000002",
                           ""};
  testing::internal::CaptureStderr();
  const QList<TDrawObject*> objects = Load(doc);
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_EQ(objects.size(), 2);
  EXPECT_EQ(err, "");
  auto* line = qobject_cast<TConnector*>(objects[1]);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->Connection2(), objects[0]);
  // The line's last button is taken from the line's client space to the screen and then into the
  // diamond's client space.
  const TPoint end = objects[0]->ScreenToClient(line->ClientToScreen(line->Button(line->ButtonCount() - 1)));
  EXPECT_GE(end.X, 9331);
  EXPECT_LE(end.X, 9337);
  EXPECT_GE(end.Y, -9325);
  EXPECT_LE(end.Y, 9331);
}

// The solids are 1998000 pixels apart on each axis, so the line between them spans far more than
// any hand-drawn one.
TEST_F(HostileDocumentTest, ALineAttachedToSolidsFarApartIsKeptWhateverItsSize) {
  const QStringList doc = Rect("A", "00000001", -999000, -999000) + Rect("B", "00000002", 999000, 999000) +
                          QStringList{"[TLine:Line1]", "Connection1=00000001", "Connection2=00000002", ""};
  testing::internal::CaptureStderr();
  const QList<TDrawObject*> objects = Load(doc);
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_EQ(objects.size(), 3);
  // The line is the third section, after both rectangles it refers to.
  auto* line = qobject_cast<TLine*>(objects[2]);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->Connection1(), objects[0]);
  EXPECT_EQ(line->Connection2(), objects[1]);
  EXPECT_EQ(err, "");
}

TEST_F(HostileDocumentTest, ADocumentBeyondTheMemoryBudgetIsRefusedWhole) {
  struct Case {
    const char* name;
    QString text;
  };
  // Bare headers: each asks for nothing but an object.
  const qint64 objects = kMaxDocMemory / kObjectMemory + 1;
  // One text block of empty lines: each costs a list entry, though the file holds 3 bytes a line.
  const qint64 textLines = kMaxDocMemory / qint64(sizeof(QString)) + 1;
  // Each case asks for one unit more than kMaxDocMemory allows, counted in objects or in text-list
  // entries, so the limit itself is what refuses it.
  const Case cases[] = {
      {"bare section headers", QStringLiteral("[TLine:P]\n").repeated(objects)},
      {"a huge block of short text lines",
       QStringLiteral("[TRectangle:R1]\nStrings={\n") + QStringLiteral("  \n").repeated(textLines) + "}\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TControlHost surface;
    QObject o;
    // A refused document must throw EToolkitError; reading through without a throw is recorded as
    // a failure.
    try {
      LoadObjectsFromText(c.text, &o, &surface, nullptr);
      ADD_FAILURE() << "read without complaint";
    } catch (const EToolkitError& e) {
      EXPECT_TRUE(e.Message().contains("too large")) << e.what();
    }
    // Refusal is whole: neither the host nor the owner keeps any object made before the budget ran
    // out.
    EXPECT_EQ(surface.ControlCount(), 0) << "nothing of a refused document stays";
    EXPECT_TRUE(o.children().isEmpty());
  }
  // Within the budget, many small objects read fine.
  TControlHost surface;
  QObject o;
  // 2000 bare headers stay within the budget and all load.
  LoadObjectsFromText(QStringLiteral("[TLine:P]\n").repeated(2000), &o, &surface, nullptr);
  EXPECT_EQ(surface.ControlCount(), 2000);
}

TEST_F(HostileDocumentTest, TheTextReaderReadsAsTheLineReader) {
  // Line endings mix LF, CRLF, lone CR, CR CR and LF CR; junk before the first header is skipped,
  // and "  [b=c" inside a text block is text, not a header.
  const QString text = QStringLiteral(
      "junk before\r\n[TRectangle:R1]\r\nLeft=5\rTop=7\nStrings={\n  a\r\n  [b=c\n}\nPadding=3\n\rjunk\r\r"
      "Padding=4\n\n[TLine:L1]\n"
      "ButtonCount=3\r\nBtnPoints=(1,2) (3,4) (5,6)\r");
  TControlHost viaText, viaLines;
  QObject o1, o2;
  LoadObjectsFromText(text, &o1, &viaText, nullptr);
  LoadObjectsFromStrings(SplitDocumentLines(text), &o2, &viaLines, nullptr);
  QStringList a, b;
  SaveObjectsToStrings(DrawObjectsOf(&viaText), a);
  SaveObjectsToStrings(DrawObjectsOf(&viaLines), b);
  // Two objects only: the junk and the bracketed text line start no section.
  EXPECT_EQ(DrawObjectsOf(&viaText).size(), 2);
  EXPECT_EQ(a, b);
  EXPECT_TRUE(a.contains("  [b=c"));
  EXPECT_TRUE(a.contains("Top=7"));
  EXPECT_TRUE(a.contains("Padding=4")) << "read past CR CR and LF CR";
}

TEST_F(HostileDocumentTest, AbsurdFontSizesAndPaddingsAreClampedAndStillDraw) {
  struct Case {
    const char* key;
    const char* value;
  };
  for (const Case& c : {Case{"Font.Size", "2147483647"}, Case{"Font.Size", "-2147483648"},
                        Case{"Font.Height", "-2147483648"}, Case{"Padding", "2147483647"},
                        Case{"Padding", "-2147483648"}}) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.value);
    TControlHost surface;
    QObject o;
    const QStringList doc = {"[TDiamond:D1]",
                             "BtnPoints=(6,6) (106,66) (6,36) (56,6) (106,36) (56,66) ",
                             "Strings={",
                             "  some text",
                             "}",
                             QStringLiteral("%1=%2").arg(c.key, c.value)};
    LoadObjectsFromStrings(doc, &o, &surface, nullptr);
    const QList<TDrawObject*> objects = DrawObjectsOf(&surface);
    ASSERT_EQ(objects.size(), 1);
    auto* d = qobject_cast<TSolidWithText*>(objects[0]);
    ASSERT_NE(d, nullptr);
    // The absolute value is taken in 64 bits because the absolute value of -2147483648 does not
    // fit in an int.
    EXPECT_LE(std::abs(qint64(d->Font()->Size())), kMaxDocFontSize);
    EXPECT_LE(std::abs(qint64(d->Padding())), qint64(kMaxDocCoordinate));
    QImage image(64, 64, QImage::Format_RGB32);
    // Drawing onto a small image shows the clamped values still paint without failing; Release
    // ends the canvas's use of the image.
    TCanvas canvas(&image);
    d->Draw(&canvas, 0, 0);
    canvas.Release();
  }
}

// A positive size maps to a negative height and the reverse; INT_MAX gives -INT_MAX instead of
// wrapping.
TEST(FontSize, ConversionSaturatesInsteadOfOverflowing) {
  TFont f;
  f.SetSize(INT_MAX);
  EXPECT_EQ(f.Height(), -INT_MAX);
  EXPECT_GT(f.Size(), 0);
  f.SetSize(-INT_MAX);
  EXPECT_EQ(f.Height(), INT_MAX);
  f.SetSize(10);
  EXPECT_EQ(f.Height(), -13);
}

class HostileFileTest : public ::testing::Test {
 protected:
  // ctest runs each test in a process of its own: the classes must be known here too.
  static void SetUpTestSuite() { RegisterGlyphonClasses(); }
  // The temporary folder must exist; it is removed with the fixture after each test.
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  QTemporaryDir dir;
};

TEST_F(HostileFileTest, OnlyRegularFilesAreReadAndNothingBlocks) {
  // A FIFO without a writer would block an ordinary open for ever.
  const QString fifo = dir.filePath("pipe.vlmx");
  // A FIFO with mode 0600 and no writer.
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const QString sock = dir.filePath("s.vlmx");
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const QByteArray sockPath = QFile::encodeName(sock);
  // The value-initialised address keeps a terminating zero after the copied path only if the path
  // is shorter than sun_path.
  ASSERT_LT(size_t(sockPath.size()), sizeof addr.sun_path);
  std::memcpy(addr.sun_path, sockPath.constData(), size_t(sockPath.size()));
  // Binding creates the socket file at the path.
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  // Besides the FIFO and the socket, /dev/zero is a device that never ends.
  for (const QString& path : {fifo, QStringLiteral("/dev/zero"), sock}) {
    SCOPED_TRACE(path.toStdString());
    // The text starts non-empty so the test can see that a failed read clears it.
    QString text = "stale", error;
    EXPECT_FALSE(ReadDocumentText(path, &text, &error));
    EXPECT_TRUE(text.isEmpty());
    EXPECT_TRUE(error.contains(QDir::toNativeSeparators(path))) << error.toStdString();
    // Either message is accepted, since which one a path gives depends on the system.
    EXPECT_TRUE(error.contains("not a regular file") || error.contains("No such device")) << error.toStdString();
  }
  ::close(fd);

  QString error;
  // A folder is refused by name, and a null text pointer is accepted when only the error is
  // wanted.
  EXPECT_FALSE(ReadDocumentText(dir.path(), nullptr, &error));
  EXPECT_TRUE(error.contains("folder")) << error.toStdString();
}

TEST_F(HostileFileTest, ADocumentTooLargeToReadIsRefusedWithOneMessage) {
  const QString path = dir.filePath("many.vlmx");
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // One header more than the memory budget allows, with CRLF endings as a saved file may have.
    f.write(QByteArray("[TLine:P]\r\n").repeated(kMaxDocMemory / kObjectMemory + 1));
  }
  QObject o;
  TControlHost surface;
  QString error;
  // Through the file loader the refusal comes back as false and one message naming the path, not
  // as an exception.
  EXPECT_FALSE(LoadDocumentFile(path, &o, &surface, nullptr, &error));
  EXPECT_TRUE(error.contains(QDir::toNativeSeparators(path))) << error.toStdString();
  EXPECT_TRUE(error.contains("too large")) << error.toStdString();
  EXPECT_EQ(surface.ControlCount(), 0);
}

}  // namespace
