// The `vellumo` program's command line, run as a separate process.
#include <gtest/gtest.h>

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
