// The headless export: a document drawn into PNG, SVG and PDF files or written again, and
// the errors that leave no file behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QXmlStreamReader>
#include <cerrno>
#include <cstring>

#include "headless_run.h"
#include "png_rows.h"
#include "types.h"

namespace {

// Two rectangles, a yellow one with a grey shadow and text at (40, 30) and a white one at
// (300, 190), and a line with an arrow head attached to both (its text positions are stale:
// the ends land on the rectangles' outlines when it is attached).
const char* const kDocument =
    "[TRectangle:Rectangle1]\n"
    "ButtonCount=6\nButtonSize=4\nBtnPoints=(6,6) (94,54) (6,6) (94,6) (94,54) (6,54) \n"
    "Color=$0000FFFF\nColorShadow=$00808080\nHeight=60\nLeft=40\n"
    "Pen.Color=$00000000\nPen.Style=psSolid\nPen.Width=2\nShadowSize=3\nTop=30\nWidth=100\n"
    "UseHitTest=True\nObjId=0281B2A0\n"
    "Strings={\n  Start\n  of process\n}\n"
    "Padding=4\nFont.Charset=1\nFont.Color=$00000000\nFont.Name=Tahoma\nFont.Size=10\n"
    "Font.Style=fsBold\nAngle=0\nCentered=True\n"
    "\n"
    "[TRectangle:Rectangle2]\n"
    "ButtonCount=6\nButtonSize=4\nBtnPoints=(6,6) (94,54) (6,6) (94,6) (94,54) (6,54) \n"
    "Color=$00FFFFFF\nColorShadow=$00FFFFFF\nHeight=60\nLeft=300\n"
    "Pen.Color=$00FF0000\nPen.Style=psSolid\nPen.Width=2\nShadowSize=-2\nTop=190\nWidth=100\n"
    "UseHitTest=True\nObjId=0281BD10\nCentered=True\n"
    "\n"
    "[TLine:Line1]\n"
    "ButtonCount=2\nButtonSize=4\nBtnPoints=(7,7) (107,23) \n"
    "Color=$00FFFFFF\nColorShadow=$00FFFFFF\nHeight=30\nLeft=153\n"
    "Pen.Color=$00000000\nPen.Style=psSolid\nPen.Width=2\nShadowSize=-2\nTop=40\nWidth=114\n"
    "UseHitTest=True\nObjId=0281C4E0\nArrow2=True\nConnection1=0281B2A0\nConnection2=0281BD10\n";

QByteArray FileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// Runs the export in this process with stderr captured.
ExportResult Export(const QString& out, const QString& doc) { return RunExportCapturingStderr(out, doc); }

QRgb Rgb(TColor c) { return ToQColor(ColorToRGB(c)).rgb(); }

// Whether any pixel within 2 of (x, y) has the colour.
bool ColourNear(const QImage& img, int x, int y, QRgb colour) {
  for (int dx = -2; dx <= 2; ++dx)
    for (int dy = -2; dy <= 2; ++dy)
      if (img.valid(x + dx, y + dy) && (img.pixel(x + dx, y + dy) & 0xFFFFFF) == (colour & 0xFFFFFF))
        return true;
  return false;
}

class ExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    doc = dir.filePath(QStringLiteral("drawing.vlmx"));
    WriteFile(doc, kDocument);
  }
  QString Out(const char* name) const { return dir.filePath(QLatin1String(name)); }

  // The checks every picture of kDocument passes: the drawing spans (40, 30) to (400, 250),
  // so the picture is 360 x 220 with the first rectangle in its top-left corner.
  static void ExpectTheDrawing(const QImage& img) {
    ASSERT_EQ(img.size(), QSize(360, 220));
    EXPECT_EQ(img.pixel(10, 40) & 0xFFFFFF, qRgb(255, 255, 0) & 0xFFFFFF) << "yellow fill";
    EXPECT_EQ(img.pixel(96, 40) & 0xFFFFFF, qRgb(128, 128, 128) & 0xFFFFFF) << "grey shadow to the right";
    EXPECT_EQ(img.pixel(300, 190) & 0xFFFFFF, qRgb(255, 255, 255) & 0xFFFFFF) << "white fill of the second";
    EXPECT_TRUE(ColourNear(img, 266, 166, qRgb(0, 0, 255))) << "blue outline of the second";
    // The line runs between the rectangles' centres, not where its text put it.
    EXPECT_TRUE(ColourNear(img, 180, 110, qRgb(0, 0, 0))) << "the attached line";
    EXPECT_FALSE(ColourNear(img, 170, 25, qRgb(0, 0, 0))) << "nothing where the free line would be";
  }

  QTemporaryDir dir;
  QString doc;
};

TEST_F(ExportTest, PngIsTheDrawingOnTheWindowBackground) {
  const ExportResult r = Export(Out("out.png"), doc);
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
  QImage img(Out("out.png"));
  ExpectTheDrawing(img);
  EXPECT_EQ(img.pixel(359, 0), Rgb(clBtnFace));
  EXPECT_EQ(img.pixel(0, 219), Rgb(clBtnFace));
  // The text is drawn in black inside the yellow box.
  int dark = 0;
  for (int x = 10; x < 90; ++x)
    for (int y = 10; y < 50; ++y) dark += (img.pixel(x, y) & 0xFFFFFF) == 0;
  EXPECT_GT(dark, 20);
}

TEST_F(ExportTest, SvgIsTheDrawingWithoutBackground) {
  ASSERT_EQ(Export(Out("out.svg"), doc).exitCode, 0);
  const QByteArray svg = FileBytes(Out("out.svg"));
  QXmlStreamReader xml(svg);
  while (!xml.atEnd()) xml.readNext();
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();

  QSvgRenderer renderer(svg);
  ASSERT_TRUE(renderer.isValid());
  EXPECT_EQ(renderer.viewBox(), QRect(0, 0, 360, 220));
  QImage img(360, 220, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  renderer.render(&p);
  p.end();
  EXPECT_EQ(qAlpha(img.pixel(359, 0)), 0) << "no background";
  EXPECT_EQ(img.pixel(10, 40) & 0xFFFFFF, qRgb(255, 255, 0) & 0xFFFFFF);
  EXPECT_TRUE(ColourNear(img, 180, 110, qRgb(0, 0, 0)));
}

TEST_F(ExportTest, PdfIsOnePageTheSizeOfTheDrawing) {
  ASSERT_EQ(Export(Out("out.pdf"), doc).exitCode, 0);
  const QByteArray pdf = FileBytes(Out("out.pdf"));
  EXPECT_TRUE(pdf.startsWith("%PDF-"));
  // 360 x 220 screen pixels at 96 per inch are 270 x 165 points.
  EXPECT_EQ(pdf.count("/MediaBox"), 1);
  EXPECT_TRUE(pdf.contains("/MediaBox [0 0 270.000000 165.000000]")) << pdf.left(2000).toStdString();
  EXPECT_TRUE(pdf.trimmed().endsWith("%%EOF"));
}

TEST_F(ExportTest, VlmxIsTheDocumentWrittenAgain) {
  ASSERT_EQ(Export(Out("once.vlmx"), doc).exitCode, 0);
  const QByteArray once = FileBytes(Out("once.vlmx"));
  EXPECT_TRUE(once.contains("[TLine:Line1]\r\n"));
  EXPECT_TRUE(once.contains("Connection1=00000001\r\nConnection2=00000002\r\n"));
  // Reading it back and writing it again changes nothing, and draws the same.
  ASSERT_EQ(Export(Out("twice.vlmx"), Out("once.vlmx")).exitCode, 0);
  EXPECT_EQ(FileBytes(Out("twice.vlmx")), once);
  ASSERT_EQ(Export(Out("again.png"), Out("once.vlmx")).exitCode, 0);
  ExpectTheDrawing(QImage(Out("again.png")));
  // The export may replace its own document.
  ASSERT_EQ(Export(Out("once.vlmx"), Out("once.vlmx")).exitCode, 0);
  EXPECT_EQ(FileBytes(Out("once.vlmx")), once);
}

TEST_F(ExportTest, ErrorsNameTheFileAndLeaveNoOutput) {
  WriteFile(Out("empty.vlmx"), "notes before any section\n[TUnknown:X1]\nLeft=3\n");
  WriteFile(Out("offside.vlmx"), QByteArray(kDocument).replace("Left=", "Left=-1").replace("Top=", "Top=-1"));
  // The line between boxes this far apart would need a bitmap of terabytes.
  WriteFile(Out("far.vlmx"),
            QByteArray(kDocument).replace("Left=300", "Left=900000").replace("Top=190", "Top=900000"));
  const struct {
    const char* out;
    QString doc;
    const char* named;
  } cases[] = {
      {"a.png", Out("missing.vlmx"), "missing.vlmx"},
      {"b.png", dir.path(), nullptr},  // a folder
      {"c.gif", doc, "c.gif"},
      {"d", doc, "d"},
      {"e.svg", Out("empty.vlmx"), "empty.vlmx"},
      {"f.png", Out("offside.vlmx"), "offside.vlmx"},
      {"no/such/folder/g.png", doc, "g.png"},
      {"no/such/folder/h.vlmx", doc, "h.vlmx"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.out);
    const ExportResult r = Export(Out(c.out), c.doc);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.startsWith(QStringLiteral("vellumo: "))) << r.err.toStdString();
    EXPECT_EQ(r.err.count(QLatin1Char('\n')), 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(c.named ? QString::fromLatin1(c.named) : c.doc)) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(Out(c.out)));
  }
  // The line between boxes that far apart is read as written; the drawing is refused as too
  // large to draw, with a message naming the document, and nothing is written.
  const ExportResult far = Export(Out("i.svg"), Out("far.vlmx"));
  EXPECT_EQ(far.exitCode, 1) << far.err.toStdString();
  EXPECT_TRUE(far.err.contains("far.vlmx")) << far.err.toStdString();
  EXPECT_FALSE(QFile::exists(Out("i.svg")));
  // Written again as a document, it is kept whole: its size stops only pictures of it.
  const ExportResult again = Export(Out("far-again.vlmx"), Out("far.vlmx"));
  EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
  EXPECT_TRUE(FileBytes(Out("far-again.vlmx")).contains("Left=900000"));
  ASSERT_TRUE(QFile::remove(Out("far-again.vlmx")));
  // A failed export leaves an earlier file of that name as it was.
  WriteFile(Out("kept.png"), "earlier");
  EXPECT_EQ(Export(Out("kept.png"), Out("missing.vlmx")).exitCode, 1);
  EXPECT_EQ(FileBytes(Out("kept.png")), QByteArray("earlier"));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 5) << "no temporaries left";
}

TEST_F(ExportTest, ProtectedAndSpecialTargetsAreRefusedAndLeftAlone) {
  const QString locked = Out("locked");
  const QString pipe = Out("pipe");
  const QString denied = QString::fromLocal8Bit(strerror(EACCES));
  for (const char* type : {".png", ".svg", ".vlmx"}) {
    SCOPED_TRACE(type);
    // A file nobody may write, in a folder that may be written.
    const QString target = locked + QLatin1String(type);
    WriteFile(target, "earlier");
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0444), 0);
    const ExportResult r = Export(target, doc);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(target) && r.err.contains(denied)) << r.err.toStdString();
    EXPECT_EQ(FileBytes(target), QByteArray("earlier"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);

    // A pipe stays a pipe: nothing is written into it and it is not replaced by a file.
    const QString fifo = pipe + QLatin1String(type);
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    const ExportResult p = Export(fifo, doc);
    EXPECT_EQ(p.exitCode, 1);
    EXPECT_TRUE(p.err.contains(fifo) && p.err.contains("not a regular file")) << p.err.toStdString();
    ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
  }
  // The document, and a locked file and a pipe for each type: no temporaries left.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::System | QDir::Hidden).size(), 7);
}

TEST_F(ExportTest, PicturesOfAnySizePngAllowsAreWrittenWhole) {
  // The two boxes of the drawing without their line, far apart: pictures of more than 2^28 pixels
  // and of a million pixels' width, beyond what is held in memory at once.
  const QByteArray boxes = QByteArray(kDocument).left(QByteArray(kDocument).indexOf("[TLine"));
  const auto apart = [&](int left, int top) {
    return QByteArray(boxes)
        .replace("Left=300", "Left=" + QByteArray::number(left))
        .replace("Top=190", "Top=" + QByteArray::number(top));
  };
  WriteFile(Out("large.vlmx"), apart(16500, 16500));
  WriteFile(Out("wide.vlmx"), apart(1000000, 30));
  const struct {
    const char* doc;
    QSize size;
  } cases[] = {{"large.vlmx", {16560, 16530}}, {"wide.vlmx", {1000060, 60}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.doc);
    const ExportResult r = Export(Out("big.png"), Out(c.doc));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The yellow box in the top-left corner, the second box's white fill and blue outline (6
    // pixels inside its bounds) at the
    // bottom right, and the background between them.
    int width = 0, height = 0, checked = 0;
    const QString wrong = ReadPngRows(Out("big.png"), &width, &height, [&](int y, const unsigned char* rgb) {
      const auto at = [&](int x) { return qRgb(rgb[3 * x], rgb[3 * x + 1], rgb[3 * x + 2]); };
      if (y == 40) {
        EXPECT_EQ(at(10), qRgb(255, 255, 0));
        EXPECT_EQ(at(width / 2), Rgb(clBtnFace));
        ++checked;
      }
      if (y == height - 30) {
        EXPECT_EQ(at(width - 50), qRgb(255, 255, 255));
        bool outline = false;
        for (int x = width - 97; x <= width - 91; ++x) outline = outline || at(x) == qRgb(0, 0, 255);
        EXPECT_TRUE(outline);
        ++checked;
      }
    });
    EXPECT_TRUE(wrong.isEmpty()) << wrong.toStdString();
    EXPECT_EQ(QSize(width, height), c.size);
    EXPECT_EQ(checked, 2);
    EXPECT_EQ(Export(Out("fine.svg"), Out(c.doc)).exitCode, 0);
  }
}

TEST_F(ExportTest, TheProgramRunsTheExportWithoutADisplay) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
  p.setProcessEnvironment(env);
  p.start(QStringLiteral(VELLUMO_BINARY_DIR "/vellumo"), {QStringLiteral("--export"), Out("cli.png"), doc});
  ASSERT_TRUE(p.waitForFinished(30000));
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  ExpectTheDrawing(QImage(Out("cli.png")));

  p.start(QStringLiteral(VELLUMO_BINARY_DIR "/vellumo"), {QStringLiteral("--export"), Out("cli.bmp"), doc});
  ASSERT_TRUE(p.waitForFinished(30000));
  EXPECT_EQ(p.exitCode(), 1);
  EXPECT_TRUE(p.readAllStandardError().contains("cli.bmp"));
}

}  // namespace
