// The drawing's way out: a PNG drawn in strips has exactly the pixels of the picture drawn at
// once, and every output replaces its file whole or not at all.
#include "drawing_output.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QSvgGenerator>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <cerrno>
#include <cstring>

#include "Glyphon2.h"
#include "atomicfile.h"
#include "controls.h"
#include "drawobject.h"
#include "graphics.h"
#include "headless_export.h"
#include "proptext.h"
#include "test_support.h"

namespace {

// A box with a shadow and text above a box turned by 30 degrees with a dashed outline (whose
// dash pattern must not restart where a strip cuts it), and a thick line attached to both.
const char* const kTurnedDashedDocument =
    "[TRectangle:Rectangle1]\n"
    "ButtonCount=6\nButtonSize=4\nBtnPoints=(6,6) (94,34) (6,6) (94,6) (94,34) (6,34) \n"
    "Color=$00C0FFFF\nColorShadow=$00808080\nHeight=40\nLeft=30\n"
    "Pen.Color=$00000000\nPen.Style=psSolid\nPen.Width=1\nShadowSize=3\nTop=20\nWidth=100\n"
    "UseHitTest=True\nObjId=00000001\n"
    "Strings={\n  one\n  two\n}\n"
    "Padding=4\nFont.Charset=1\nFont.Color=$00000000\nFont.Name=Tahoma\nFont.Size=10\n"
    "Font.Style=\nAngle=0\n"
    "\n"
    "[TRectangle:Rectangle2]\n"
    "ButtonCount=6\nButtonSize=4\nBtnPoints=(6,6) (94,54) (6,6) (94,6) (94,54) (6,54) \n"
    "Color=$00FFC0C0\nColorShadow=$00FFFFFF\nHeight=60\nLeft=60\n"
    "Pen.Color=$000000FF\nPen.Style=psDash\nPen.Width=1\nShadowSize=0\nTop=260\nWidth=100\n"
    "UseHitTest=True\nObjId=00000002\n"
    "Strings={\n  turned\n}\n"
    "Padding=4\nFont.Charset=1\nFont.Color=$00000000\nFont.Name=Tahoma\nFont.Size=12\n"
    "Font.Style=fsBold,fsItalic\nAngle=30\n"
    "\n"
    "[TLine:Line1]\n"
    "ButtonCount=2\nButtonSize=4\nBtnPoints=(7,7) (107,23) \n"
    "Color=$00FFFFFF\nColorShadow=$00FFFFFF\nHeight=30\nLeft=153\n"
    "Pen.Color=$00008000\nPen.Style=psSolid\nPen.Width=3\nShadowSize=-2\nTop=40\nWidth=114\n"
    "UseHitTest=True\nObjId=00000003\nArrow2=True\nConnection1=00000001\nConnection2=00000002\n";

void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

QByteArray FileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

// A document loaded and made ready to draw, as the export does it.
struct LoadedDrawing {
  explicit LoadedDrawing(const QString& path) {
    RegisterGlyphonClasses();
    QString error;
    EXPECT_TRUE(LoadDocumentFile(path, &owner, &surface, nullptr, &error)) << error.toStdString();
    objects = DrawObjectsOf(&surface);
    LayOutDrawing(&surface);
    bounds = DrawingBounds(objects);
  }
  QObject owner;
  TControlHost surface;
  QList<TDrawObject*> objects;
  TDrawingBounds bounds;
};

// Where two pictures first differ, for the failure message.
std::string FirstDifference(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return "sizes differ";
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if ((a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF))
        return QStringLiteral("first at (%1, %2)").arg(x).arg(y).toStdString();
  return "none";
}

bool SamePixels(const QImage& a, const QImage& b) {
  return a.convertToFormat(QImage::Format_RGB32) == b.convertToFormat(QImage::Format_RGB32);
}

class DrawingOutputTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  QString Path(const QString& name) const { return dir.filePath(name); }
  QTemporaryDir dir;
};

TEST_F(DrawingOutputTest, PngInStripsHasThePixelsOfThePictureDrawnAtOnce) {
  WriteFile(Path("turned.vlmx"), kTurnedDashedDocument);
  for (const QString& doc : {SourcePath("tests/fixtures/catalogue.vlmx"), Path("turned.vlmx")}) {
    SCOPED_TRACE(doc.toStdString());
    LoadedDrawing drawing(doc);
    ASSERT_TRUE(drawing.bounds.IsDrawable());
    const QImage whole = DrawingImage(drawing.objects, drawing.bounds, clBtnFace);
    ASSERT_FALSE(whole.isNull());
    // Strips of one row, of a few rows cutting through every object, and of the default size.
    for (int rows : {1, 7, 50, 0}) {
      SCOPED_TRACE(rows);
      QBuffer png;
      png.open(QIODevice::WriteOnly);
      QString reason;
      ASSERT_TRUE(WriteDrawingPng(png, drawing.objects, drawing.bounds, clBtnFace, &reason, rows))
          << reason.toStdString();
      const QImage strips = QImage::fromData(png.data(), "PNG");
      EXPECT_TRUE(SamePixels(strips, whole)) << FirstDifference(strips, whole);
    }
    // The command's export is that same picture.
    ASSERT_EQ(RunHeadlessExport(Path("out.png"), doc), 0);
    const QImage exported(Path("out.png"));
    EXPECT_TRUE(SamePixels(exported, whole)) << FirstDifference(exported, whole);
  }
}

// The SVG rendered back into a picture of the drawing's size.
QImage RenderSvg(const QByteArray& svg, QSize size) {
  QSvgRenderer renderer(svg);
  QImage img(size, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  if (!renderer.isValid()) return QImage();
  QPainter p(&img);
  renderer.render(&p);
  return img;
}

TEST_F(DrawingOutputTest, SvgInChunksShowsTheSameAsOneDocument) {
  LoadedDrawing drawing(SourcePath("tests/fixtures/catalogue.vlmx"));
  ASSERT_GT(drawing.objects.size(), 5);
  const QSize size(drawing.bounds.Width(), drawing.bounds.Height());
  auto svgOf = [&](int chunk) {
    QBuffer svg;
    svg.open(QIODevice::WriteOnly);
    WriteDrawingSvg(svg, drawing.objects, drawing.bounds, QStringLiteral("catalogue"), chunk);
    return svg.data();
  };
  const QByteArray whole = svgOf(1000);
  const QImage expected = RenderSvg(whole, size);
  ASSERT_FALSE(expected.isNull());
  for (int chunk : {1, 5}) {
    SCOPED_TRACE(chunk);
    const QByteArray chunked = svgOf(chunk);
    QXmlStreamReader xml(chunked);
    while (!xml.atEnd()) xml.readNext();
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(chunked.count("<svg "), 1);
    EXPECT_EQ(chunked.count("<title>catalogue</title>"), 1);
    EXPECT_TRUE(chunked.trimmed().endsWith("</svg>"));
    const QImage shown = RenderSvg(chunked, size);
    EXPECT_EQ(shown, expected) << FirstDifference(shown, expected);
  }
}

TEST_F(DrawingOutputTest, SvgDrawsArrowHeadsAsShapesNotPictures) {
  WriteFile(Path("turned.vlmx"), kTurnedDashedDocument);
  LoadedDrawing drawing(Path("turned.vlmx"));
  ASSERT_EQ(drawing.objects.size(), 3);
  QBuffer svg;
  svg.open(QIODevice::WriteOnly);
  WriteDrawingSvg(svg, drawing.objects, drawing.bounds, QStringLiteral("turned"), 1000);
  // The line's arrow head: a filled outline a viewer can scale, not an embedded bitmap.
  EXPECT_EQ(svg.data().count("<image"), 0);
  const QImage shown = RenderSvg(svg.data(), QSize(drawing.bounds.Width(), drawing.bounds.Height()));
  ASSERT_FALSE(shown.isNull());
}

// Text that is underlined and struck out, in a turned box, with characters XML must escape.
const char* const kDecoratedTextDocument =
    "[TRectangle:Rectangle1]\n"
    "ButtonCount=6\nButtonSize=4\nBtnPoints=(6,6) (154,54) (6,6) (154,6) (154,54) (6,54) \n"
    "Color=$00C0FFFF\nColorShadow=$00808080\nHeight=60\nLeft=10\n"
    "Pen.Color=$00000000\nPen.Style=psDot\nPen.Width=1\nShadowSize=3\nTop=10\nWidth=160\n"
    "UseHitTest=True\nObjId=00000001\n"
    "Strings={\n  a & b <c> \"d\" 'e'\n  under\n}\n"
    "Padding=4\nFont.Charset=1\nFont.Color=$000000FF\nFont.Name=Tahoma\nFont.Size=11\n"
    "Font.Style=fsUnderline,fsStrikeOut\nAngle=20\n";

// The drawing as QSvgGenerator writes it, the way SVG was made before our own writer.
QByteArray QtGeneratorSvg(const LoadedDrawing& drawing) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  QSvgGenerator generator;
  generator.setOutputDevice(&buffer);
  generator.setSize(QSize(drawing.bounds.Width(), drawing.bounds.Height()));
  generator.setViewBox(QRect(0, 0, drawing.bounds.Width(), drawing.bounds.Height()));
  generator.setResolution(TFont::PixelsPerInch);
  {
    TCanvas canvas(&generator);
    DrawObjects(&canvas, drawing.objects, drawing.bounds.MinLeft, drawing.bounds.MinTop);
  }
  return buffer.data();
}

// Both documents are drawn by the same renderer into pictures of the drawing's size, so any
// difference is one of content: the comparison is exact, text included.
TEST_F(DrawingOutputTest, SvgShowsExactlyWhatQtsGeneratorShows) {
  WriteFile(Path("turned.vlmx"), kTurnedDashedDocument);
  WriteFile(Path("decorated.vlmx"), kDecoratedTextDocument);
  QStringList docs = {Path("turned.vlmx"), Path("decorated.vlmx")};
  for (const char* name : {"catalogue", "arcpointpic", "bezier", "polygons"})
    docs << SourcePath(QStringLiteral("tests/fixtures/%1.vlmx").arg(QLatin1String(name)));
  const QDir examples(SourcePath("resources/Examples"));
  for (const QString& name : examples.entryList({QStringLiteral("*.vlmx")}, QDir::Files))
    docs << examples.filePath(name);
  ASSERT_GE(docs.size(), 10);
  for (const QString& doc : docs) {
    SCOPED_TRACE(doc.toStdString());
    LoadedDrawing drawing(doc);
    ASSERT_TRUE(drawing.bounds.IsDrawable());
    const QSize size(drawing.bounds.Width(), drawing.bounds.Height());
    QBuffer ours;
    ours.open(QIODevice::WriteOnly);
    WriteDrawingSvg(ours, drawing.objects, drawing.bounds, QStringLiteral("drawing"));
    QXmlStreamReader xml(ours.data());
    while (!xml.atEnd()) xml.readNext();
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    const QImage expected = RenderSvg(QtGeneratorSvg(drawing), size);
    const QImage shown = RenderSvg(ours.data(), size);
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown, expected) << FirstDifference(shown, expected);
  }
}

TEST_F(DrawingOutputTest, WriterRefusesDrawingsItCannotMake) {
  QBuffer png;
  png.open(QIODevice::WriteOnly);
  QString reason;
  EXPECT_FALSE(WriteDrawingPng(png, {}, TDrawingBounds(), clBtnFace, &reason));
  EXPECT_FALSE(reason.isEmpty());
  EXPECT_EQ(png.size(), 0);
  // A picture held whole in memory has its limit; the PNG writer, drawing in strips, has none.
  TDrawingBounds huge;
  huge.MinLeft = huge.MinTop = 0;
  huge.MaxRight = huge.MaxBottom = 40000;
  EXPECT_TRUE(DrawingImage({}, huge, clBtnFace).isNull());
}

// Runs `vellumo --export out doc` in a child that may write at most limit bytes to a file,
// with SIGXFSZ ignored so that the write fails with EFBIG instead of killing the program.
struct LimitedRun {
  int exitCode = -1;
  QString err;
};
LimitedRun ExportWithFileSizeLimit(const QString& out, const QString& doc, rlim_t limit) {
  QProcess p;
  p.setChildProcessModifier([limit] {
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit capped{};
    ::getrlimit(RLIMIT_FSIZE, &capped);
    capped.rlim_cur = limit;
    ::setrlimit(RLIMIT_FSIZE, &capped);
  });
  p.start(QStringLiteral(VELLUMO_BINARY_DIR "/vellumo"), {QStringLiteral("--export"), out, doc});
  LimitedRun r;
  if (!p.waitForFinished(30000)) {
    p.kill();
    p.waitForFinished();
    ADD_FAILURE() << "vellumo did not finish";
    return r;
  }
  r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.err = QString::fromLocal8Bit(p.readAllStandardError());
  return r;
}

TEST_F(DrawingOutputTest, AnOutputCutShortByAFileSizeLimitLeavesTheOldFile) {
  const QString doc = SourcePath("tests/fixtures/catalogue.vlmx");
  const QByteArray earlier = "the earlier file";
  const QString reason = QString::fromLocal8Bit(strerror(EFBIG));  // "File too large"
  for (const char* name : {"out.png", "out.svg", "out.pdf", "out.vlmx"}) {
    SCOPED_TRACE(name);
    const QString out = Path(QLatin1String(name));
    // Without the limit the export works, and is larger than the limit below.
    ASSERT_EQ(ExportWithFileSizeLimit(out, doc, RLIM_INFINITY).exitCode, 0);
    ASSERT_GT(QFileInfo(out).size(), 2048);
    WriteFile(out, earlier);
    const LimitedRun r = ExportWithFileSizeLimit(out, doc, 2048);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(reason)) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QLatin1String(name))) << r.err.toStdString();
    EXPECT_EQ(FileBytes(out), earlier);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QLatin1String(name)})
        << "no temporary left behind";
    QFile::remove(out);
  }
}

TEST_F(DrawingOutputTest, AtomicWriterKeepsLinksAndPermissionsAndReportsFailures) {
  const QString target = Path("target.txt");
  WriteFile(target, "old");
  ASSERT_TRUE(QFile::setPermissions(
      target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
  ASSERT_TRUE(QFile::link(target, Path("link.txt")));
  QString reason;

  // Writing through the link replaces the file it names, keeps its mode, and keeps the link.
  ASSERT_TRUE(WriteFileAtomically(Path("link.txt"), QByteArray("new"), &reason)) << reason.toStdString();
  EXPECT_EQ(FileBytes(target), QByteArray("new"));
  EXPECT_EQ(QFileInfo(Path("link.txt")).symLinkTarget(), target);
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);

  const struct {
    const char* what;
    QString path;
    std::function<bool(QIODevice&, QString*)> write;
    QString expected;
  } failures[] = {
      {"the content fails", target,
       [](QIODevice& out, QString*) {
         out.write("partial");
         return false;
       },
       QStringLiteral("could not be produced")},
      {"the content fails and says why", target,
       [](QIODevice& out, QString* why) {
         out.write("partial");
         *why = QStringLiteral("the picture is too wide");
         return false;
       },
       QStringLiteral("the picture is too wide")},
      {"a folder is in the way", dir.path(), [](QIODevice& out, QString*) { return out.write("x") == 1; },
       QString::fromLocal8Bit(strerror(EISDIR))},
      {"no such folder", Path("no/such/file.txt"),
       [](QIODevice& out, QString*) { return out.write("x") == 1; },
       QString::fromLocal8Bit(strerror(ENOENT))},
  };
  for (const auto& f : failures) {
    SCOPED_TRACE(f.what);
    reason.clear();
    EXPECT_FALSE(WriteFileAtomically(f.path, f.write, &reason));
    EXPECT_TRUE(reason.contains(f.expected)) << reason.toStdString();
    EXPECT_EQ(FileBytes(target), QByteArray("new"));
  }
  // The device fails first (a size limit), then the content gives up for a reason of its own:
  // the first failure is the one reported.
  {
    FileSizeCap cap(1024);
    ASSERT_TRUE(cap.Ok());
    reason.clear();
    EXPECT_FALSE(WriteFileAtomically(
        target,
        [](QIODevice& out, QString* why) {
          out.write(QByteArray(512 * 1024, 'x'));
          *why = QStringLiteral("a later reason");
          return false;
        },
        &reason));
  }
  EXPECT_EQ(reason, QString::fromLocal8Bit(strerror(EFBIG)));
  EXPECT_EQ(FileBytes(target), QByteArray("new"));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 2)
      << "no temporaries";
}

}  // namespace
