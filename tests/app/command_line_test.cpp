// The `vellumo` program's command line, run as a separate process, and the names it takes.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QMessageBox>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSharedMemory>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "Glyphon2.h"
#include "filenames.h"
#include "fresh_settings.h"
#include "main.h"

namespace {

struct RunResult {
  int exitCode = -1;
  QString out;
  QString err;
};

QString Program() { return QStringLiteral(VELLUMO_BINARY_DIR "/vellumo"); }

RunResult RunVellumo(const QStringList& args,
                     const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
  QProcess p;
  p.setProcessEnvironment(env);
  p.start(Program(), args);
  RunResult r;
  if (!p.waitForFinished(30000)) {
    p.kill();
    p.waitForFinished();
    ADD_FAILURE() << "vellumo did not finish";
    return r;
  }
  r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
  r.err = QString::fromLocal8Bit(p.readAllStandardError());
  return r;
}

}  // namespace

TEST(CommandLine, VersionPrintsTitleAndVersionWithoutAWindow) {
  // No display and no platform chosen: creating a window would fail.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
  const RunResult r = RunVellumo({"--version"}, env);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "QUORVANE - Vellumo 1.1\n");
  EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
}

TEST(CommandLine, HelpListsTheOptions) {
  for (const char* option : {"--help", "-h"}) {
    SCOPED_TRACE(option);
    const RunResult r = RunVellumo({option});
    EXPECT_EQ(r.exitCode, 0);
    for (const char* text : {"DOCUMENT.vlmx", "--export OUT DOCUMENT.vlmx", "--version", "--help"})
      EXPECT_TRUE(r.out.contains(text)) << text;
  }
}

TEST(CommandLine, WrongUseIsReportedWithExitCodeTwo) {
  const struct {
    QStringList args;
    const char* mentions;
  } rows[] = {
      {{"--bogus"}, "--bogus"},
      {{"a.vlmx", "-x"}, "-x"},
      {{"a.vlmx", "b.vlmx"}, "b.vlmx"},
      {{"--export", "out.png"}, "--export"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.args.join(' ').toStdString());
    const RunResult r = RunVellumo(row.args);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_TRUE(r.err.contains(row.mentions)) << r.err.toStdString();
  }
}

TEST(CommandLine, ExportRunsTheHeadlessExport) {
  // The export itself is tested in export_test.cpp; here only that the option reaches it.
  const RunResult r = RunVellumo({"--export", "out.png", "no-such-doc.vlmx"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.err.contains("no-such-doc.vlmx")) << r.err.toStdString();
  EXPECT_FALSE(QFile::exists("out.png"));
}

TEST(CommandLine, TwoInstancesRunSideBySideHoldingTheNamedObject) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  // Should one of them find the program folder busy, its per-user folder lands here.
  QTemporaryDir config;
  env.insert("XDG_CONFIG_HOME", config.path());
  QProcess first, second;
  for (QProcess* p : {&first, &second}) {
    p->setProcessEnvironment(env);
    p->start(Program(), {});
    ASSERT_TRUE(p->waitForStarted());
  }
  // Neither instance stops the other: both are still running a while later.
  EXPECT_FALSE(first.waitForFinished(1500)) << first.readAllStandardError().toStdString();
  EXPECT_FALSE(second.waitForFinished(100)) << second.readAllStandardError().toStdString();
  QSharedMemory named(QStringLiteral("QUORVANE_Vellumo"));
  EXPECT_TRUE(named.attach());
  named.detach();
  for (QProcess* p : {&first, &second}) {
    p->kill();
    p->waitForFinished();
  }
}

namespace {

// Runs the program with arguments in the system's bytes, which QProcess cannot pass (it encodes
// its QStrings as UTF-8).
RunResult RunWithRawArguments(const std::vector<QByteArray>& args) {
  RunResult r;
  int errPipe[2];
  if (::pipe(errPipe) != 0) {
    ADD_FAILURE() << "no pipe";
    return r;
  }
  const QByteArray program = QFile::encodeName(Program());
  std::vector<char*> argv{const_cast<char*>(program.constData())};
  for (const QByteArray& a : args) argv.push_back(const_cast<char*>(a.constData()));
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(errPipe[1], 2);
    ::close(errPipe[0]);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(errPipe[1]);
  QByteArray err;
  char buf[4096];
  for (ssize_t n; (n = ::read(errPipe[0], buf, sizeof buf)) > 0;) err.append(buf, n);
  ::close(errPipe[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.err = QString::fromLocal8Bit(err);
  return r;
}

QByteArray RawFileBytes(const QByteArray& path) {
  QByteArray bytes;
  const int fd = ::open(path.constData(), O_RDONLY);
  if (fd < 0) return bytes;
  char buf[4096];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) bytes.append(buf, n);
  ::close(fd);
  return bytes;
}

// Two boxes; the first is the one the test drags.
const char* const kBoxes =
    "[TRectangle:Rectangle1]\r\n"
    "ButtonCount=6\r\nButtonSize=4\r\nBtnPoints=(6,6) (94,54) (6,6) (94,6) (94,54) (6,54) \r\n"
    "Color=$0000FFFF\r\nHeight=60\r\nLeft=40\r\nTop=30\r\nWidth=100\r\n\r\n"
    "[TRectangle:Rectangle2]\r\n"
    "ButtonCount=6\r\nButtonSize=4\r\nBtnPoints=(6,6) (94,54) (6,6) (94,6) (94,54) (6,54) \r\n"
    "Color=$00FFFFFF\r\nHeight=60\r\nLeft=300\r\nTop=190\r\nWidth=100\r\n";

// The folder's entries as the system names them.
QList<QByteArray> RawEntries(const QByteArray& folder) {
  QList<QByteArray> names;
  DIR* d = ::opendir(folder.constData());
  if (!d) return names;
  while (const dirent* e = ::readdir(d))
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names << e->d_name;
  ::closedir(d);
  return names;
}

}  // namespace

TEST(CommandLine, FileNamesThatAreNotUtf8AreTakenAsTheSystemGivesThem) {
  QTemporaryDir dir;
  const QByteArray folder = QFile::encodeName(dir.path()) + '/';
  // Latin-1 "café.vlmx" and a name with a byte that never occurs in UTF-8.
  const QByteArray doc = folder + "caf\xE9.vlmx";
  QFile fixture(QStringLiteral(VELLUMO_SOURCE_DIR "/tests/fixtures/catalogue.vlmx"));
  ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
  const QByteArray text = fixture.readAll();
  {
    const int fd = ::open(doc.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, text.constData(), size_t(text.size())), ssize_t(text.size()));
    ::close(fd);
  }
  for (const char* type : {".png", ".vlmx"}) {
    SCOPED_TRACE(type);
    const QByteArray out = folder + "\xFF" + type;
    const RunResult r = RunWithRawArguments({"--export", out, doc});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QByteArray written = RawFileBytes(out);
    EXPECT_FALSE(written.isEmpty()) << "the output is written under its own bytes";
    if (QByteArray(type) == ".png") {
      EXPECT_FALSE(QImage::fromData(written, "PNG").isNull());
    } else {
      // The same document again, so the bytes read were the file's.
      EXPECT_EQ(written.count("[T"), text.count("[T"));
    }
  }
  // A name that is not there is reported as missing, named as well as it can be shown.
  const RunResult missing = RunWithRawArguments({"--export", folder + "x.png", folder + "gon\xE9.vlmx"});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_TRUE(missing.err.contains(QStringLiteral("gon"))) << missing.err.toStdString();
  EXPECT_TRUE(missing.err.contains(QString::fromLocal8Bit(strerror(ENOENT)))) << missing.err.toStdString();
}

TEST(CommandLine, EverySaveOfADocumentNamedNotInUtf8GoesToTheFileItOpened) {
  RegisterGlyphonClasses();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QByteArray folder = QFile::encodeName(dir.path());
  // Latin-1 "Pläne" and a byte that never occurs in UTF-8.
  const QByteArray name = "Pl\xE4ne \xFF.vlmx";
  const QByteArray path = folder + '/' + name;
  {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, kBoxes, std::strlen(kBoxes)), ssize_t(std::strlen(kBoxes)));
    ::close(fd);
  }

  // The window gets the name as the program's entry point makes it from the argument.
  auto form = std::make_unique<TAppForm>(FileNameFromArgument(path));
  QStringList messages;
  form->ExecuteMessageBox = [&](QMessageBox* box) {
    messages << box->text();
    return int(QMessageBox::Ok);
  };
  form->resize(800, 600);
  form->show();
  QCoreApplication::processEvents();
  ASSERT_EQ(DrawObjectsOf(form->ScrollBox1).size(), 2);
  // Shown as well as it decodes: each stray byte as a replacement character.
  EXPECT_EQ(form->windowTitle(), ApplicationTitle + QString::fromUtf16(u" - Pl\uFFFDne \uFFFD.vlmx[*]"));

  TDrawObject* box = DrawObjectsOf(form->ScrollBox1).first();
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    form->ScrollBox1->grab();
    const QPoint from(box->Left() + box->Width() / 2, box->Top() + box->Height() / 2);
    const QPoint to = from + QPoint(40, 0);
    // Selected by a click, then dragged 40 pixels to the right.
    QTest::mouseClick(form->ScrollBox1, Qt::LeftButton, {}, from);
    QTest::qWait(QApplication::doubleClickInterval() + 20);
    QTest::mousePress(form->ScrollBox1, Qt::LeftButton, {}, from);
    QTest::mouseMove(form->ScrollBox1, (from + to) / 2);
    QTest::mouseMove(form->ScrollBox1, to);
    QTest::mouseRelease(form->ScrollBox1, Qt::LeftButton, {}, to);
    QTest::qWait(QApplication::doubleClickInterval() + 20);
    ASSERT_EQ(box->Left(), 40 + 40 * round);
    ASSERT_TRUE(form->IsDocumentModified());

    QApplication::setActiveWindow(form.get());
    QTest::keyClick(form.get(), Qt::Key_S, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    EXPECT_FALSE(form->IsDocumentModified());
    const QByteArray saved = RawFileBytes(path);
    EXPECT_TRUE(saved.contains("\r\nLeft=" + QByteArray::number(40 + 40 * round) + "\r\n"))
        << saved.constData();
    EXPECT_EQ(RawEntries(folder), QList<QByteArray>{name}) << "no other file appears";
  }
}
