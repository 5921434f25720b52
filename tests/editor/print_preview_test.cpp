// Print preview and printing: the names of paper sizes, the sheet's layout fitted to the window
// and at 100 %, the A4 sheet without a printer, and real printing through a CUPS scheduler the
// test starts for itself, whose queue writes the job's PDF to a file.
#include "print_preview.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <memory>
#include <optional>

#include "Glyphon2.h"
#include "drawing_output.h"
#include "fresh_settings.h"
#include "layout.h"
#include "main.h"
#include "proptext.h"

namespace {

// ---- The paper's name ----

TEST(PaperSizeName, NamesTheSheetByItsSizeInWholeMillimetres) {
  struct Case {
    double widthMm, heightMm;
    int ppi;
    QString name;
  };
  const QString half = QString(QChar(0xBD));
  const Case cases[] = {
      {210, 297, 600, QStringLiteral("A4 (210mm x 297mm)")},
      {297, 210, 600, QStringLiteral("A4 (297mm x 210mm)")},
      {148, 210, 300, QStringLiteral("A5 (148mm x 210mm)")},
      {210, 148, 300, QStringLiteral("A5 (210mm x 148mm)")},
      {297, 420, 300, QStringLiteral("A3 (297mm x 420mm)")},
      {420, 297, 300, QStringLiteral("A3 (420mm x 297mm)")},
      {215.9, 279.4, 600, QStringLiteral("Letter (8") + half + QStringLiteral("\" x 11\")")},
      {279.4, 215.9, 600, QStringLiteral("Letter (11\" x 8") + half + QStringLiteral("\")")},
      {215.9, 355.6, 600, QStringLiteral("Legal (8") + half + QStringLiteral("\" x 14\")")},
      {355.6, 215.9, 300, QStringLiteral("Legal (14\" x 8") + half + QStringLiteral("\")")},
      {200, 300, 600, QStringLiteral("Custom (200mm x 300mm)")},
      // A square sheet is never one of the named ones.
      {210, 210, 600, QStringLiteral("Custom (210mm x 210mm)")},
      // The sizes are looked up by orientation: no landscape sheet is 148 x 210.
      {100, 50, 96, QStringLiteral("Custom (100mm x 50mm)")},
  };
  for (const Case& c : cases) {
    const int w = qRound(c.widthMm / 25.4 * c.ppi), h = qRound(c.heightMm / 25.4 * c.ppi);
    EXPECT_EQ(PaperSizeName(w, h, c.ppi, c.ppi), c.name) << c.widthMm << " x " << c.heightMm;
  }
  // At 254 pixels per inch a pixel is a tenth of a millimetre: halves go to the even
  // neighbour, 210.5 mm down to 210, 209.5 mm and 297.5 mm up to 210 and 298.
  EXPECT_EQ(PaperSizeName(2105, 2970, 254, 254), QStringLiteral("A4 (210mm x 297mm)"));
  EXPECT_EQ(PaperSizeName(2095, 2975, 254, 254), QStringLiteral("Custom (210mm x 298mm)"));
  // Each axis at its own resolution.
  EXPECT_EQ(PaperSizeName(2480, 7016, 300, 600), QStringLiteral("A4 (210mm x 297mm)"));
  // Nothing could be read from the printer.
  EXPECT_EQ(PaperSizeName(4961, 7016, 0, 0), QStringLiteral("Custom (0mm x 0mm)"));
}

// ---- A scheduler of the test's own ----

// The printing library remembers the first scheduler it was pointed at, so the process keeps
// one folder and one socket for every scheduler it starts; until one runs, no printer exists.
QString SchedulerRoot() {
  static const QString root = [] {
    const QString dir = QDir::tempPath() + QStringLiteral("/vellumo-cups-") + QString::number(getpid());
    qputenv("CUPS_SERVER", (dir + QStringLiteral("/cups.sock")).toLocal8Bit());
    return dir;
  }();
  return root;
}

QString RunProgram(const QString& program, const QStringList& args, int* status = nullptr) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(program, args);
  if (!p.waitForFinished(30000)) p.kill();
  if (status) *status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  return QString::fromLocal8Bit(p.readAll());
}

QString FindProgram(const QString& name) {
  const QString found = QStandardPaths::findExecutable(name);
  return found.isEmpty()
             ? QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")})
             : found;
}

bool WriteText(const QString& path, const QString& text, QFile::Permissions perms = {}) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  f.write(text.toUtf8());
  f.close();
  return perms == QFile::Permissions() || f.setPermissions(perms);
}

// A queue's description: the paper it holds by default, and a printable area a quarter inch in
// from the left, half an inch from the other edges, so that the offset of the printable area
// matters. Its one filter hands the job's PDF on unchanged.
QString PassThroughPpd(const QString& defaultPaper) {
  QString ppd = QStringLiteral(
      "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
      "*LanguageEncoding: ISOLatin1\n*PCFileName: \"CAPTURE.PPD\"\n*Manufacturer: \"Test\"\n"
      "*Product: \"(Capture)\"\n*ModelName: \"PDF capture\"\n*ShortNickName: \"PDF capture\"\n"
      "*NickName: \"PDF capture\"\n*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n*ColorDevice: True\n"
      "*DefaultColorSpace: RGB\n*FileSystem: False\n*Throughput: \"1\"\n*LandscapeOrientation: Plus90\n"
      "*TTRasterizer: Type42\n*DefaultResolution: 600dpi\n"
      "*cupsFilter2: \"application/pdf application/vnd.cups-pdf 0 passthru\"\n"
      "*OpenUI *PageSize/Media Size: PickOne\n*OrderDependency: 10 AnySetup *PageSize\n"
      "*DefaultPageSize: %1\n"
      "*PageSize Letter/US Letter: \"<</PageSize[612 792]>>setpagedevice\"\n"
      "*PageSize A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n*CloseUI: *PageSize\n"
      "*OpenUI *PageRegion/Media Size: PickOne\n*OrderDependency: 10 AnySetup *PageRegion\n"
      "*DefaultPageRegion: %1\n"
      "*PageRegion Letter/US Letter: \"<</PageSize[612 792]>>setpagedevice\"\n"
      "*PageRegion A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n*CloseUI: *PageRegion\n"
      "*DefaultImageableArea: %1\n*ImageableArea Letter/US Letter: \"18 36 576 756\"\n"
      "*ImageableArea A4/A4: \"18 36 559 806\"\n"
      "*DefaultPaperDimension: %1\n*PaperDimension Letter/US Letter: \"612 792\"\n"
      "*PaperDimension A4/A4: \"595 842\"\n");
  return ppd.arg(defaultPaper);
}

// A CUPS scheduler in a folder of its own, listening only on a local socket, with queues whose
// jobs land as PDF files in that folder.
class TPrivateScheduler {
 public:
  ~TPrivateScheduler() { Stop(); }

  // False with the reason when the scheduler cannot run here.
  bool Start(QString* why) {
    const QString cupsd = FindProgram(QStringLiteral("cupsd"));
    fLpadmin = FindProgram(QStringLiteral("lpadmin"));
    fLpstat = FindProgram(QStringLiteral("lpstat"));
    if (cupsd.isEmpty() || fLpadmin.isEmpty() || fLpstat.isEmpty()) {
      *why = QStringLiteral("cupsd, lpadmin or lpstat is not installed (packages cups-daemon, cups-client)");
      return false;
    }
    const QString root = SchedulerRoot();
    QDir(root).removeRecursively();
    QDir().mkpath(root);
    // The scheduler runs its filters as an unprivileged user when it runs as root.
    const auto open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                      QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    QFile::setPermissions(root, open);
    for (const char* sub : {"spool/tmp", "cache", "state", "log", "out", "bin/filter"})
      QDir(root).mkpath(sub);
    for (const char* sub : {"bin", "bin/filter", "out"}) QFile::setPermissions(root + '/' + sub, open);
    // The helpers the scheduler runs its filters through stay where the system keeps them.
    QFile::link(QStringLiteral("/usr/lib/cups/daemon"), root + QStringLiteral("/bin/daemon"));
    QFile::link(QStringLiteral("/usr/lib/cups/backend"), root + QStringLiteral("/bin/backend"));
    bool ok = WriteText(
        root + QStringLiteral("/bin/filter/passthru"),
        QStringLiteral("#!/bin/sh\nif [ -n \"$6\" ]; then exec cat \"$6\"; else exec cat; fi\n"), open);
    ok =
        ok && WriteText(root + QStringLiteral("/cupsd.conf"),
                        QStringLiteral("Listen %1/cups.sock\nLogLevel info\nBrowsing Off\nWebInterface No\n"
                                       "DefaultAuthType None\n<Location />\n  Order allow,deny\n  Allow all\n"
                                       "</Location>\n<Policy default>\n  <Limit All>\n    Order deny,allow\n"
                                       "  </Limit>\n</Policy>\n")
                            .arg(root));
    QString files = QStringLiteral(
                        "ServerRoot %1\nServerBin %1/bin\nRequestRoot %1/spool\nTempDir %1/spool/tmp\n"
                        "CacheDir %1/cache\nStateDir %1/state\nErrorLog %1/log/error_log\n"
                        "AccessLog %1/log/access_log\nPageLog %1/log/page_log\nPrintcap %1/printcap\n"
                        "FileDevice Yes\n")
                        .arg(root);
    if (getuid() != 0) {
      // Not root: the scheduler cannot change user, so it runs everything as this one.
      if (const passwd* pw = getpwuid(getuid()))
        files += QStringLiteral("User %1\n").arg(QString::fromLocal8Bit(pw->pw_name));
      if (const group* gr = getgrgid(getgid()))
        files += QStringLiteral("Group %1\n").arg(QString::fromLocal8Bit(gr->gr_name));
    }
    ok = ok && WriteText(root + QStringLiteral("/cups-files.conf"), files);
    if (!ok) {
      *why = QStringLiteral("cannot write the scheduler's files in ") + root;
      return false;
    }
    fProcess = std::make_unique<QProcess>();
    fProcess->setProcessChannelMode(QProcess::MergedChannels);
    fProcess->start(cupsd, {QStringLiteral("-f"), QStringLiteral("-c"), root + QStringLiteral("/cupsd.conf"),
                            QStringLiteral("-s"), root + QStringLiteral("/cups-files.conf")});
    if (!fProcess->waitForStarted(10000)) {
      *why = QStringLiteral("cupsd did not start: ") + fProcess->errorString();
      return false;
    }
    const QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
      if (fProcess->state() != QProcess::Running) break;
      if (RunProgram(fLpstat, {QStringLiteral("-r")}).contains(QStringLiteral("scheduler is running")))
        return true;
      QTest::qWait(100);
    }
    *why = QStringLiteral("the scheduler did not come up: ") + QString::fromLocal8Bit(fProcess->readAll()) +
           Log();
    return false;
  }

  // Adds an enabled queue holding `paper` by default and makes it the default printer; its jobs
  // are written to the returned file.
  QString AddQueue(const QString& name, const QString& paper) {
    const QString root = SchedulerRoot();
    const QString ppd = root + '/' + name + QStringLiteral(".ppd");
    const QString out = root + QStringLiteral("/out/") + name + QStringLiteral(".pdf");
    EXPECT_TRUE(WriteText(ppd, PassThroughPpd(paper)));
    int status = 0;
    const QString said =
        RunProgram(fLpadmin, {QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"),
                              QStringLiteral("file:") + out, QStringLiteral("-P"), ppd});
    RunProgram(fLpadmin, {QStringLiteral("-d"), name}, &status);
    EXPECT_EQ(status, 0) << said.toStdString() << Log().toStdString();
    return out;
  }

  // Waits until no job is pending and `file` holds something.
  bool WaitForOutput(const QString& file) {
    const QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired()) {
      if (QFileInfo(file).size() > 0 && RunProgram(fLpstat, {QStringLiteral("-o")}).trimmed().isEmpty())
        return true;
      QTest::qWait(200);
    }
    return false;
  }

  QString Log() const {
    QFile f(SchedulerRoot() + QStringLiteral("/log/error_log"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll().right(4000)) : QString();
  }

  void Stop() {
    if (!fProcess) return;
    fProcess->terminate();
    if (!fProcess->waitForFinished(10000)) fProcess->kill();
    fProcess->waitForFinished(5000);
    fProcess.reset();
  }

 private:
  std::unique_ptr<QProcess> fProcess;
  QString fLpadmin, fLpstat;
};

// ---- The window ----

struct TInkBox {
  QRect Box;  // bounding box of the pixels that match
  int Count = 0;
};

TInkBox RedInk(const QImage& image) {
  TInkBox ink;
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < rgb.height(); ++y)
    for (int x = 0; x < rgb.width(); ++x) {
      const QRgb p = rgb.pixel(x, y);
      if (qRed(p) > 160 && qGreen(p) < 96 && qBlue(p) < 96) {
        ink.Box = ink.Box.united(QRect(x, y, 1, 1));
        ++ink.Count;
      }
    }
  return ink;
}

class PrintPreviewTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    RegisterGlyphonClasses();
    SchedulerRoot();
  }
  void SetUp() override {
    form = std::make_unique<TAppForm>();
    form->resize(800, 600);
    form->show();
    QCoreApplication::processEvents();
  }

  void ClearDrawing() {
    qDeleteAll(DrawObjectsOf(form->ScrollBox1));
    QCoreApplication::processEvents();
  }
  // A red box of the given outer size, its ink on every pixel but the object's margin.
  TRectangle* AddBox(int left, int top, int width, int height) {
    auto* b = new TRectangle(form.get());
    b->SetName(QStringLiteral("Box%1").arg(++fBoxes));
    b->SetParent(form->ScrollBox1);
    b->SetBounds(left, top, width, height);
    b->SetColor(clRed);
    b->Pen()->SetColor(clRed);
    b->SetShadowSize(0);
    return b;
  }
  // The drawing's ink as "Copy as Bitmap" draws it, at its natural size.
  TInkBox DrawingInk() {
    const QList<TDrawObject*> objects = DrawObjectsOf(form->ScrollBox1);
    LayOutObjects(objects);
    return RedInk(DrawingImage(objects, DrawingBounds(objects), clWhite));
  }

  // Opens the preview with Ctrl+P and runs `inside` while it is shown modally; a preview still
  // open afterwards is closed, and counts as a failure when `mustClose`.
  void WithPreview(const std::function<void(TPrintPreviewForm*)>& inside, bool mustClose = false) {
    QCoreApplication::processEvents();
    ASSERT_TRUE(form->actPrint->isEnabled());
    bool ran = false;
    QTimer::singleShot(0, form.get(), [&] {
      auto* preview = qobject_cast<TPrintPreviewForm*>(QApplication::activeModalWidget());
      if (!preview) return;
      ran = true;
      QCoreApplication::processEvents();
      inside(preview);
      if (preview->isVisible()) {
        EXPECT_FALSE(mustClose) << "the preview stayed open";
        preview->reject();
      }
    });
    QApplication::setActiveWindow(form.get());
    QTest::keyClick(form.get(), Qt::Key_P, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_TRUE(ran) << "no preview window opened";
  }

  // The sheet's place, and that a sheet fitted to the window is whole, centred and as large as
  // the window allows.
  static void ExpectFitted(TPrintPreviewForm* p, double sheetRatio) {
    const QRect sheet = p->PaintBox1->geometry();
    const QSize view = p->ScrollBox1->viewport()->size();
    EXPECT_TRUE(p->ScaleToFit());
    EXPECT_NEAR(double(sheet.width()) / sheet.height(), sheetRatio, 0.01);
    EXPECT_NEAR(sheet.center().x(), view.width() / 2.0, 1.5);
    EXPECT_NEAR(sheet.center().y(), view.height() / 2.0, 1.5);
    EXPECT_GE(sheet.left(), 9);
    EXPECT_GE(sheet.top(), 9);
    // The limiting side leaves 10 pixels on either side.
    EXPECT_NEAR(
        std::min(double(view.width() - 20) / sheet.width(), double(view.height() - 20) / sheet.height()), 1.0,
        0.01);
  }
  static void ExpectFullSize(TPrintPreviewForm* p, QSize sheetPx) {
    EXPECT_FALSE(p->ScaleToFit());
    EXPECT_DOUBLE_EQ(p->Scaling(), 1.0);
    EXPECT_EQ(p->PaintBox1->geometry(), QRect(QPoint(10, 10), sheetPx));
    // The window is smaller than the sheet: it scrolls.
    EXPECT_GT(p->ScrollBox1->verticalScrollBar()->maximum(), 0);
  }
  // The drawing is centred on the sheet at the preview's zoom.
  void ExpectDrawingCentred(TPrintPreviewForm* p, const TInkBox& natural) {
    const TInkBox shown = RedInk(p->PaintBox1->grab().toImage());
    ASSERT_GT(shown.Count, 0);
    const QSize sheet = p->PaintBox1->size();
    EXPECT_NEAR(shown.Box.center().x(), (sheet.width() - 1) / 2.0, 2.0);
    EXPECT_NEAR(shown.Box.center().y(), (sheet.height() - 1) / 2.0, 2.0);
    EXPECT_NEAR(shown.Box.width(), natural.Box.width() * p->Scaling(), 2.0);
    EXPECT_NEAR(shown.Box.height(), natural.Box.height() * p->Scaling(), 2.0);
  }

  std::unique_ptr<TAppForm> form;
  int fBoxes = 0;
};

TEST_F(PrintPreviewTest, WithoutAPrinterPreviewsOnAnA4SheetTurnedToTheDrawing) {
  // 96 pixels per inch: A4 is 794 x 1123 pixels.
  struct Case {
    int width, height;
    bool landscape;
  };
  for (const Case c : {Case{600, 400, true}, Case{400, 600, false}, Case{500, 500, false}}) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    ClearDrawing();
    AddBox(30, 40, c.width, c.height);
    const TInkBox natural = DrawingInk();
    const QSize sheetPx = c.landscape ? QSize(1123, 794) : QSize(794, 1123);
    WithPreview(
        [&](TPrintPreviewForm* p) {
          EXPECT_FALSE(TPrintPreviewForm::PrinterInstalled());
          EXPECT_FALSE(p->tbPrint->isEnabled());
          EXPECT_EQ(p->StatusBar1->currentMessage(), QStringLiteral("  No printer installed."));
          EXPECT_EQ(p->windowTitle(), AppTitle + QStringLiteral("  -  Print Preview"));
          EXPECT_EQ(p->UseLandscape(), c.landscape);
          EXPECT_EQ(p->PrinterDimensionsPx(), sheetPx);
          EXPECT_EQ(p->PrinterPhysOffsetPx(), QSize(0, 0));
          ExpectFitted(p, double(sheetPx.width()) / sheetPx.height());
          ExpectDrawingCentred(p, natural);

          QTest::mouseClick(p->tb100, Qt::LeftButton);
          ExpectFullSize(p, sheetPx);
          ExpectDrawingCentred(p, natural);

          QTest::mouseClick(p->tbFit, Qt::LeftButton);
          ExpectFitted(p, double(sheetPx.width()) / sheetPx.height());

          // Escape closes it.
          QTest::keyClick(p, Qt::Key_Escape);
          QCoreApplication::processEvents();
        },
        /*mustClose=*/true);
  }
}

TEST_F(PrintPreviewTest, WithoutObjectsThereIsNothingToPreview) {
  bool opened = false;
  QTimer::singleShot(0, form.get(), [&] {
    if (auto* w = QApplication::activeModalWidget()) {
      opened = true;
      w->close();
    }
  });
  QApplication::setActiveWindow(form.get());
  QTest::keyClick(form.get(), Qt::Key_P, Qt::ControlModifier);
  QTest::qWait(50);
  EXPECT_FALSE(opened);
}

// Printing through the real path: the print dialog's choice, the job sent to a CUPS queue, and
// the PDF the queue writes.
class PrintPreviewCupsTest : public PrintPreviewTest {
 protected:
  void SetUp() override {
    QString why;
    if (!fScheduler.Start(&why)) {
      // On the build machines the packages are there, and the test must run.
      if (qEnvironmentVariable("CI") == QStringLiteral("true")) FAIL() << why.toStdString();
      GTEST_SKIP() << why.toStdString();
    }
    PrintPreviewTest::SetUp();
  }
  void TearDown() override {
    fScheduler.Stop();
    if (!HasFailure()) QDir(SchedulerRoot()).removeRecursively();
  }

  // What pdfinfo says of a file: its page size in points, turned by the page's rotation.
  static QSizeF PageSize(const QString& pdf, QString* info) {
    *info = RunProgram(QStringLiteral("pdfinfo"), {pdf});
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(*info);
    const QRegularExpressionMatch rot =
        QRegularExpression(QStringLiteral("Page rot:\\s+(\\d+)")).match(*info);
    if (!size.hasMatch()) return QSizeF();
    QSizeF s(size.captured(1).toDouble(), size.captured(2).toDouble());
    if (rot.hasMatch() && rot.captured(1).toInt() % 180 == 90) s.transpose();
    return s;
  }

  TPrivateScheduler fScheduler;
};

TEST_F(PrintPreviewCupsTest, PrintsTheDrawingCentredAtItsNaturalSizeOnTheQueuesPaper) {
  struct Case {
    const char* queue;
    const char* paper;
    QSize drawing;
    QSizeF pagePts;  // as seen, after the page's rotation
    QString name;
  };
  const QString half = QString(QChar(0xBD));
  const Case cases[] = {
      {"LetterQueue", "Letter", QSize(600, 400), QSizeF(792, 612),
       QStringLiteral("Letter (11\" x 8") + half + QStringLiteral("\")")},
      {"A4Queue", "A4", QSize(300, 500), QSizeF(595, 842), QStringLiteral("A4 (210mm x 297mm)")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.queue);
    const QString out = fScheduler.AddQueue(QLatin1String(c.queue), QLatin1String(c.paper));
    ClearDrawing();
    AddBox(70, 50, c.drawing.width(), c.drawing.height());
    const TInkBox natural = DrawingInk();
    int dialogs = 0;
    WithPreview(
        [&](TPrintPreviewForm* p) {
          ASSERT_TRUE(TPrintPreviewForm::PrinterInstalled());
          EXPECT_TRUE(p->tbPrint->isEnabled());
          EXPECT_EQ(p->CurrentPrinterName(), QLatin1String(c.queue));
          EXPECT_EQ(p->StatusBar1->currentMessage(),
                    QStringLiteral("  %1  -  %2").arg(QLatin1String(c.queue), c.name));
          EXPECT_EQ(p->UseLandscape(), c.drawing.width() > c.drawing.height());
          // The printable area starts inside the sheet, so printing centred on the sheet must
          // take its offset into account (checked on the paper below).
          EXPECT_GT(p->PrinterPhysOffsetPx().width(), 0);
          EXPECT_GT(p->PrinterPhysOffsetPx().height(), 0);
          EXPECT_GT(p->PrinterPPI().width(), TFont::PixelsPerInch);
          // At 100 % the sheet has its physical size in screen pixels.
          QTest::mouseClick(p->tb100, Qt::LeftButton);
          const QSize sheet(qRound(c.pagePts.width() / 72 * 96), qRound(c.pagePts.height() / 72 * 96));
          EXPECT_NEAR(p->PaintBox1->width(), sheet.width(), 1);
          EXPECT_NEAR(p->PaintBox1->height(), sheet.height(), 1);
          ExpectDrawingCentred(p, natural);
          QTest::mouseClick(p->tbFit, Qt::LeftButton);
          ExpectFitted(p, c.pagePts.width() / c.pagePts.height());

          p->ExecutePrintDialog = [&](QPrintDialog* dialog) {
            ++dialogs;
            EXPECT_EQ(dialog->printer(), p->Printer());
            return true;
          };
          QTest::mouseClick(p->tbPrint, Qt::LeftButton);
        },
        /*mustClose=*/true);
    EXPECT_EQ(dialogs, 1);
    ASSERT_TRUE(fScheduler.WaitForOutput(out)) << fScheduler.Log().toStdString();

    QString info;
    const QSizeF page = PageSize(out, &info);
    EXPECT_NEAR(page.width(), c.pagePts.width(), 1) << info.toStdString();
    EXPECT_NEAR(page.height(), c.pagePts.height(), 1) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Title:           ") + AppTitle + QStringLiteral(" document")))
        << info.toStdString();

    // Rendered at the screen's resolution, the printed drawing has its natural size, centred on
    // the sheet.
    const QString prefix = SchedulerRoot() + QStringLiteral("/out/") + QLatin1String(c.queue);
    ASSERT_EQ(QProcess::execute(QStringLiteral("pdftoppm"),
                                {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-png"),
                                 QStringLiteral("-singlefile"), out, prefix}),
              0);
    const QImage printed(prefix + QStringLiteral(".png"));
    ASSERT_FALSE(printed.isNull());
    const TInkBox ink = RedInk(printed);
    ASSERT_GT(ink.Count, 0);
    EXPECT_NEAR(ink.Box.width(), natural.Box.width(), 2);
    EXPECT_NEAR(ink.Box.height(), natural.Box.height(), 2);
    EXPECT_NEAR(ink.Box.center().x(), (printed.width() - 1) / 2.0, 2.0);
    EXPECT_NEAR(ink.Box.center().y(), (printed.height() - 1) / 2.0, 2.0);
  }
}

TEST_F(PrintPreviewCupsTest, CancellingThePrintDialogOrEscapePrintsNothing) {
  const QString out = fScheduler.AddQueue(QStringLiteral("Quiet"), QStringLiteral("A4"));
  AddBox(10, 10, 200, 100);
  WithPreview([&](TPrintPreviewForm* p) {
    p->ExecutePrintDialog = [](QPrintDialog*) { return false; };
    QTest::mouseClick(p->tbPrint, Qt::LeftButton);
    // Cancelled: the preview stays open.
    EXPECT_TRUE(p->isVisible());
  });
  WithPreview([&](TPrintPreviewForm* p) { QTest::keyClick(p, Qt::Key_Escape); }, /*mustClose=*/true);
  QTest::qWait(500);
  EXPECT_TRUE(RunProgram(QStringLiteral("lpstat"),
                         {QStringLiteral("-W"), QStringLiteral("all"), QStringLiteral("-o")})
                  .trimmed()
                  .isEmpty());
  EXPECT_FALSE(QFileInfo::exists(out));
}

}  // namespace
