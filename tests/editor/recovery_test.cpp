// Recovery copies: the file format that tells a whole copy from a cut-off or foreign one,
// which copies count as orphaned, and the writer thread.
#include "recovery.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "recovery_test_support.h"

namespace {
// Starts with a byte order mark and has CRLF line ends, a blank last line and non-ASCII letters,
// so the round trip must keep all of them exactly.
const QString kText =
    QStringLiteral("\xFEFF[TRectangle:Rectangle1]\r\nLeft=10\r\nStrings={\r\n  Grüße\r\n}\r\n\r\n");

// ASSERT_TRUE needs a void function; a failed open ends only this helper and marks the test
// failed.
void WriteRaw(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

}  // namespace

TEST(RecoveryFile, RoundTripsTextAndDocument) {
  const QByteArray content = RecoveryFileContent(4242, QStringLiteral("/home/u/Plan ä.vlmx"), kText);
  const auto copy = ParseRecoveryFile(content);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->Pid, 4242);
  EXPECT_EQ(copy->DocumentPath, QStringLiteral("/home/u/Plan ä.vlmx"));
  EXPECT_EQ(copy->Text, kText);
  // An untitled document with empty text still makes a whole copy that parses.
  const auto untitled = ParseRecoveryFile(RecoveryFileContent(7, QString(), QString()));
  ASSERT_TRUE(untitled);
  EXPECT_TRUE(untitled->DocumentPath.isEmpty());
  EXPECT_TRUE(untitled->Text.isEmpty());
}

TEST(RecoveryFile, CutOffDamagedAndForeignFilesAreRefused) {
  const QByteArray whole = RecoveryFileContent(4242, QStringLiteral("/d.vlmx"), kText);
  // Cut anywhere: every proper prefix is refused.
  for (qsizetype n = 0; n < whole.size(); ++n)
    EXPECT_FALSE(ParseRecoveryFile(whole.first(n))) << "cut at " << n;
  // Inserting one byte into the text without changing the rest of the file must be refused.
  QByteArray longer = whole;
  longer.insert(whole.indexOf("Left"), "X");
  QByteArray badPid = whole;
  badPid.replace("Pid=4242", "Pid=-3");
  // Also refused are bytes after the end, a negative Pid, a bare document without the recovery
  // header, and a first line naming another format version.
  const QByteArray cases[] = {
      whole + "more", longer, badPid, "[TRectangle:Rectangle1]\r\nLeft=10\r\n",
      QByteArray("Vellumo recovery copy 2\n") + whole.sliced(whole.indexOf('\n') + 1)};
  for (const QByteArray& c : cases) EXPECT_FALSE(ParseRecoveryFile(c)) << c.left(60).toStdString();
}

TEST(RecoveryFolder, FollowsXdgStateHome) {
  EXPECT_EQ(RecoveryFolder("/s", "QUORVANE", "Vellumo"), "/s/QUORVANE/Vellumo/recovery/");
  // A relative XDG_STATE_HOME is ignored and the home-based default is used; an absolute one is
  // taken as it is.
  qputenv("XDG_STATE_HOME", "relative/ignored");
  EXPECT_EQ(UserStateHome(), QDir::homePath() + "/.local/state");
  qputenv("XDG_STATE_HOME", "/var/tmp/state");
  EXPECT_EQ(UserStateHome(), "/var/tmp/state");
  // Unset again so that later tests see the default.
  qunsetenv("XDG_STATE_HOME");
}

TEST(OrphanedRecoveryCopies, OnlyWholeCopiesOfEndedInstancesNewestFirst) {
  QTemporaryDir dir;
  const QString folder = dir.path();
  const qint64 older = EndedPid(), newer = EndedPid(), self = getpid();
  WriteRaw(RecoveryFileName(folder, older), RecoveryFileContent(older, "/a.vlmx", "old"));
  WriteRaw(RecoveryFileName(folder, newer), RecoveryFileContent(newer, QString(), "new"));
  {
    QFile f(RecoveryFileName(folder, older));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Backdating the older copy by a minute makes the newest-first order independent of how
    // quickly the two writes ran.
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
  }
  // Left alone: a running instance's copy, a cut-off copy, a copy under another instance's name.
  WriteRaw(RecoveryFileName(folder, self), RecoveryFileContent(self, QString(), "mine"));
  const qint64 cut = EndedPid(), misnamed = EndedPid();
  WriteRaw(RecoveryFileName(folder, cut), RecoveryFileContent(cut, QString(), "cut").chopped(3));
  // The file name carries one pid but the content holds another, so this copy does not count.
  WriteRaw(RecoveryFileName(folder, misnamed), RecoveryFileContent(older, QString(), "misnamed"));

  const QList<TRecoveryCopy> copies = OrphanedRecoveryCopies(folder);
  ASSERT_EQ(copies.size(), 2);
  EXPECT_EQ(copies[0].Text, "new");
  EXPECT_EQ(copies[1].Text, "old");
  EXPECT_EQ(copies[1].DocumentPath, "/a.vlmx");
  EXPECT_EQ(copies[1].FileName, RecoveryFileName(folder, older));
  // Copies that do not count are left on disk.
  EXPECT_TRUE(QFile::exists(RecoveryFileName(folder, self)));
  EXPECT_TRUE(QFile::exists(RecoveryFileName(folder, cut)));
  // A folder that does not exist gives an empty list.
  EXPECT_TRUE(OrphanedRecoveryCopies(dir.filePath("missing")).isEmpty());
}

TEST(RecoveryWriter, WritesTheNewestTextAndRemovesIt) {
  QTemporaryDir dir;
  // This folder does not exist yet; the writer makes it.
  const QString folder = dir.filePath("state/recovery");  // made on the first write
  TRecoveryWriter writer(folder, 4242);
  for (int i = 0; i < 50; ++i) writer.Write("/d.vlmx", QStringLiteral("text %1").arg(i));
  // Flush waits until the queued work is done; of the fifty writes, only the last text has to be
  // on disk afterwards.
  writer.Flush();
  EXPECT_TRUE(writer.LastError().isEmpty());
  QFile f(writer.FileName());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const auto copy = ParseRecoveryFile(f.readAll());
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->Text, "text 49");
  EXPECT_EQ(copy->DocumentPath, "/d.vlmx");
  // Remove is queued like a write, so the file is gone only after the next Flush.
  writer.Remove();
  writer.Flush();
  EXPECT_FALSE(QFile::exists(writer.FileName()));
}

TEST(RecoveryWriter, WorkHandedOverBeforeTheEndStillLands) {
  QTemporaryDir dir;
  QString name;
  {
    // The writer is destroyed right after the write is handed over, and its destructor must still
    // finish that write before the file is read here.
    TRecoveryWriter writer(dir.path(), 4243);
    name = writer.FileName();
    writer.Write(QString(), "last words");
  }
  QFile f(name);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const auto copy = ParseRecoveryFile(f.readAll());
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->Text, "last words");
}
