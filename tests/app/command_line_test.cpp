// The `vellumo` program's command line, run as a separate process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <cerrno>
#include <cstring>
#include <vector>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSharedMemory>
#include <QTemporaryDir>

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
