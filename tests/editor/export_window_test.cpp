// File > Export... driven through the window's menu with the mouse: what it writes is what the
// command line's export writes of the same document, the extension follows the chosen filter,
// failures bring the command line's message, and Cancel leaves the target as it was.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

#include "Glyphon2.h"
#include "fresh_settings.h"
#include "headless_run.h"
#include "main.h"

namespace {

QString Hex(int id) { return QString::number(id, 16).toUpper().rightJustified(8, u'0'); }

// count rectangles with text, one above the other `step` pixels apart, each joined to the next
// by a line with an arrow head; the boxes alternate between a solid and a dashed outline.
QByteArray Diagram(int count, int step) {
  QString text;
  for (int i = 0; i < count; ++i)
    text += QStringLiteral(
                "[TRectangle:Rectangle%1]\n"
                "ButtonCount=6\nButtonSize=4\nBtnPoints=(6,6) (94,54) (6,6) (94,6) (94,54) (6,54) \n"
                "Color=$0000FFFF\nColorShadow=$00808080\nHeight=60\nLeft=%2\n"
                "Pen.Color=$00000000\nPen.Style=%3\nPen.Width=1\nShadowSize=3\nTop=%4\nWidth=100\n"
                "UseHitTest=True\nObjId=%5\nStrings={\n  Box %1\n}\n"
                "Font.Charset=1\nFont.Color=$00000000\nFont.Name=Tahoma\nFont.Size=10\nCentered=True\n\n")
                .arg(i + 1)
                .arg(40 + (i % 3) * 60)
                .arg(i % 2 ? QStringLiteral("psDash") : QStringLiteral("psSolid"))
                .arg(30 + i * step)
                .arg(Hex(0x1000 + i));
  for (int i = 0; i + 1 < count; ++i)
    text += QStringLiteral(
                "[TLine:Line%1]\n"
                "ButtonCount=2\nButtonSize=4\nBtnPoints=(7,7) (107,23) \n"
                "Color=$00FFFFFF\nColorShadow=$00FFFFFF\nHeight=30\nLeft=153\n"
                "Pen.Color=$00000000\nPen.Style=psSolid\nPen.Width=2\nShadowSize=-2\nTop=40\nWidth=114\n"
                "UseHitTest=True\nObjId=%2\nArrow2=True\nConnection1=%3\nConnection2=%4\n\n")
                .arg(i + 1)
                .arg(Hex(0x9000 + i), Hex(0x1000 + i), Hex(0x1000 + i + 1));
  return text.toUtf8();
}

QByteArray Bytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What the command line prints for an export, without the program's name and the line's end.
struct CommandLineExport {
  int exitCode = -1;
  QString message;
};
CommandLineExport ExportOnTheCommandLine(const QString& out, const QString& doc) {
  const ExportResult r = RunExportCapturingStderr(out, doc);
  QString message = r.err.trimmed();
  message.remove(QRegularExpression(QStringLiteral("^vellumo: ")));
  return {r.exitCode, message};
}

// A PDF without the moment it was made: two exports of one drawing differ in nothing else.
QByteArray Timeless(QByteArray pdf) {
  static const QRegularExpression date(QStringLiteral("/CreationDate \\(D:[^)]*\\)"));
  return QString::fromLatin1(pdf).remove(date).toLatin1();
}

class ExportWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterGlyphonClasses(); }
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }

  // A window showing the document at `doc`, opened from the command line.
  void OpenWindow(const QByteArray& document) {
    doc = Path("drawing.vlmx");
    QFile f(doc);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(document);
    f.close();
    form = std::make_unique<TAppForm>(doc);
    form->ExecuteMessageBox = [this](QMessageBox* box) {
      errors << box->text();
      return int(QMessageBox::Ok);
    };
    // The dialog "confirmed" with the next chosen file and filter; none left means Cancel.
    form->ExecuteFileDialog = [this](QFileDialog* d) {
      dialogs << d->objectName();
      if (chosen.isEmpty()) return false;
      const auto [name, filter] = chosen.takeFirst();
      d->selectNameFilter(d->nameFilters().value(filter));
      d->selectFile(name);
      if (onAccept) onAccept();
      return true;
    };
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  }

  // Opens the File menu on the menu bar and clicks the item, as the user does.
  void ClickFileMenuItem(QAction* item) {
    // The window is active and goes idle before the user reaches the menu: the commands' rules run.
    // (The offscreen platform does not give the activation back when a menu closes.)
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(form->isActiveWindow());
    emit QAbstractEventDispatcher::instance()->aboutToBlock();
    QMenuBar* bar = form->menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(form->File1->menuAction()).center());
    ASSERT_TRUE(form->File1->isVisible());
    QTest::mouseClick(form->File1, Qt::LeftButton, {}, form->File1->actionGeometry(item).center());
    if (form->File1->isVisible()) form->File1->close();
    QCoreApplication::processEvents();
  }
  void Export(const QString& name, int filter) {
    chosen.append({name, filter});
    ClickFileMenuItem(form->actExport);
  }

  QString Path(const QString& name) const { return dir.filePath(name); }
  QStringList Files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

  QTemporaryDir dir;
  QString doc;
  std::unique_ptr<TAppForm> form;
  QStringList errors, dialogs;
  QList<std::pair<QString, int>> chosen;
  std::function<void()> onAccept;
};

}  // namespace

TEST_F(ExportWindowTest, EachFormatIsWhatTheCommandLineWritesOfTheSameDocument) {
  OpenWindow(Diagram(4, 90));
  struct Case {
    int filter;
    const char* chosen;  // the name typed into the dialog
    const char* written;
  };
  // The filter decides the format; its extension is added unless the name ends in it.
  const Case cases[] = {
      {0, "picture", "picture.png"}, {1, "vector.svg", "vector.svg"},   {2, "page.PDF", "page.PDF"},
      {1, "sketch", "sketch.svg"},   {0, "named.svg", "named.svg.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    Export(Path(QLatin1String(c.chosen)), c.filter);
    ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    const QString ours = Path(QLatin1String(c.written));
    ASSERT_TRUE(QFile::exists(ours));
    const QString reference = Path(QStringLiteral("reference.") + QFileInfo(ours).suffix().toLower());
    ASSERT_EQ(ExportOnTheCommandLine(reference, doc).exitCode, 0);
    if (c.filter == 2)
      EXPECT_EQ(Timeless(Bytes(ours)), Timeless(Bytes(reference)));
    else
      EXPECT_EQ(Bytes(ours), Bytes(reference));
  }
  // The whole drawing: four boxes 90 pixels apart, 60 high.
  EXPECT_EQ(QImage(Path(QStringLiteral("picture.png"))).height(), 3 * 90 + 60);
  EXPECT_EQ(dialogs, QStringList(std::size(cases), QStringLiteral("ExportDialog1")));
}

TEST_F(ExportWindowTest, TheCommandIsDisabledOnAnEmptyDrawingAndCancellingTheDialogWritesNothing) {
  OpenWindow(Diagram(2, 90));
  // The dialog cancelled: nothing is written.
  ClickFileMenuItem(form->actExport);
  EXPECT_TRUE(form->actExport->isEnabled());
  EXPECT_EQ(dialogs, QStringList{"ExportDialog1"});
  EXPECT_EQ(Files(), QStringList{"drawing.vlmx"});

  ClickFileMenuItem(form->New1);
  ASSERT_TRUE(DrawObjectsOf(form->ScrollBox1).isEmpty());
  chosen.append({Path("empty"), 0});
  ClickFileMenuItem(form->actExport);
  EXPECT_FALSE(form->actExport->isEnabled());
  EXPECT_EQ(dialogs, QStringList{"ExportDialog1"}) << "no dialog for an empty drawing";
  EXPECT_EQ(Files(), QStringList{"drawing.vlmx"});
}

TEST_F(ExportWindowTest, AFailureBringsTheCommandLinesMessageAndKeepsWhatWasThere) {
  OpenWindow(Diagram(3, 90));
  // A folder that does not exist, and a folder where the picture would go.
  const QString missing = Path("no such folder/picture.png");
  const QString folder = Path("folder.svg");
  ASSERT_TRUE(QDir(dir.path()).mkdir("folder.svg"));
  for (const auto& [path, filter] : {std::pair{missing, 0}, std::pair{folder, 1}}) {
    SCOPED_TRACE(path.toStdString());
    errors.clear();
    Export(path, filter);
    ASSERT_EQ(errors.size(), 1);
    const CommandLineExport cli = ExportOnTheCommandLine(path, doc);
    EXPECT_NE(cli.exitCode, 0);
    EXPECT_EQ(errors.first(), cli.message);
  }
  EXPECT_TRUE(QFileInfo(folder).isDir());
  EXPECT_EQ(Files(), QStringList{"drawing.vlmx"});
}

TEST_F(ExportWindowTest, CancelInTheProgressDialogLeavesNoFileBehind) {
  // Tall enough for many strips and many objects: the writers report progress often.
  OpenWindow(Diagram(600, 80));
  form->ExportProgressDelay = 0;
  QFile old(Path("kept.pdf"));
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("the picture before");
  old.close();
  int shown = 0;
  // Once the export runs, the user clicks Cancel in the progress dialog as soon as it shows.
  onAccept = [&] {
    auto* watch = new QTimer(form.get());
    QObject::connect(watch, &QTimer::timeout, watch, [&, watch] {
      auto* progress = form->findChild<QProgressDialog*>(QStringLiteral("ExportProgress"));
      if (!progress || !progress->isVisible()) return;
      ++shown;
      QAbstractButton* cancel = progress->findChild<QAbstractButton*>();
      ASSERT_NE(cancel, nullptr);
      QTest::mouseClick(cancel, Qt::LeftButton);
      watch->deleteLater();
    });
    watch->start(0);
  };
  for (const auto& [name, filter] : {std::pair{"gone", 0}, std::pair{"kept", 2}}) {
    SCOPED_TRACE(name);
    shown = 0;
    Export(Path(QLatin1String(name)), filter);
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
  }
  EXPECT_EQ(Files(), (QStringList{"drawing.vlmx", "kept.pdf"}));
  EXPECT_EQ(Bytes(Path("kept.pdf")), "the picture before");

  // Not cancelled, the same export is written whole.
  onAccept = nullptr;
  Export(Path("kept"), 2);
  EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
  EXPECT_EQ(Files(), (QStringList{"drawing.vlmx", "kept.pdf"}));
  EXPECT_TRUE(Bytes(Path("kept.pdf")).startsWith("%PDF"));
}
