// Where the settings go: the writable-folder probe and the choice between the program
// folder and the per-user folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "main.h"

namespace {

// Writes the bytes and lets QFile's destructor close the file, so the data is on disk when the
// caller goes on; a failed open ends only this helper, not the test.
void WriteFile(const QString& path, const QByteArray& data) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(data);
}

// Saves whether the variable was set and its value, and on destruction either restores that value
// or unsets it, since qgetenv alone returns an empty array both when unset and when set empty.
class EnvGuard {
 public:
  explicit EnvGuard(const char* name)
      : fName(name), fWasSet(qEnvironmentVariableIsSet(name)), fOld(qgetenv(name)) {}
  ~EnvGuard() {
    if (fWasSet)
      qputenv(fName, fOld);
    else
      qunsetenv(fName);
  }

 private:
  const char* fName;
  bool fWasSet;
  QByteArray fOld;
};

}  // namespace

// The probe must accept a path with or without a trailing separator and leave no file behind,
// hidden ones included.
TEST(IsFolderWritable, CreatesNothingItLeavesBehind) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  EXPECT_TRUE(IsFolderWritable(dir.path()));
  EXPECT_TRUE(IsFolderWritable(dir.path() + "/"));
  EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

// An existing chk.tmp makes the answer false, and its contents are neither overwritten nor
// removed.
TEST(IsFolderWritable, StaleProbeFileMakesItFalseAndIsKept) {
  QTemporaryDir dir;
  const QString stale = dir.filePath("chk.tmp");
  WriteFile(stale, "left over");
  EXPECT_FALSE(IsFolderWritable(dir.path()));
  QFile f(stale);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), "left over");
}

TEST(IsFolderWritable, MissingOrReadOnlyFolderIsNotWritable) {
  QTemporaryDir dir;
  EXPECT_FALSE(IsFolderWritable(dir.filePath("missing")));
  // Without any write permission, for the superuser too.
  const QString locked = dir.filePath("locked");
  ASSERT_TRUE(QDir().mkdir(locked));
  QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
  EXPECT_FALSE(IsFolderWritable(locked));
  // Write permission is given back so QTemporaryDir can delete the folder when the test ends.
  QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(ChooseSettingsFolder, WritableProgramFolderKeepsTheSettingsBesideTheProgram) {
  QTemporaryDir program, config;
  // The program folder comes back with a separator added, and nothing is made under the
  // configuration home.
  EXPECT_EQ(ChooseSettingsFolder(program.path(), config.path(), "QUORVANE", "Vellumo"), program.path() + "/");
  EXPECT_FALSE(QDir(config.filePath("QUORVANE")).exists());
}

TEST(ChooseSettingsFolder, UnwritableProgramFolderUsesThePerUserFolder) {
  QTemporaryDir program, config;
  // An empty chk.tmp is enough to make the program folder count as unwritable, so the per-user
  // path below the configuration home is chosen and created.
  WriteFile(program.filePath("chk.tmp"), "");
  const QString chosen = ChooseSettingsFolder(program.path(), config.path(), "QUORVANE", "Vellumo");
  EXPECT_EQ(chosen, config.path() + "/QUORVANE/Vellumo/");
  EXPECT_TRUE(QDir(chosen).exists());
  // A configuration home that does not exist yet is made on the way.
  const QString fresh = config.filePath("new/home");
  EXPECT_EQ(ChooseSettingsFolder(program.path(), fresh, "QUORVANE", "Vellumo"), fresh + "/QUORVANE/Vellumo/");
  EXPECT_TRUE(QDir(fresh + "/QUORVANE/Vellumo").exists());
}

TEST(ChooseSettingsFolder, FailureToCreateThePerUserFolderIsIgnored) {
  QTemporaryDir program, config;
  WriteFile(program.filePath("chk.tmp"), "");
  // A regular file where the configuration home should be makes creating the subfolders fail; the
  // path is still returned without complaint.
  const QString blocked = config.filePath("file");
  WriteFile(blocked, "not a folder");
  EXPECT_EQ(ChooseSettingsFolder(program.path(), blocked, "QUORVANE", "Vellumo"),
            blocked + "/QUORVANE/Vellumo/");
}

TEST(UserConfigHome, TakesAnAbsoluteXdgConfigHomeOtherwiseDotConfig) {
  EnvGuard guard("XDG_CONFIG_HOME");
  qputenv("XDG_CONFIG_HOME", "/srv/config");
  EXPECT_EQ(UserConfigHome(), "/srv/config");
  // A relative value is ignored just as an unset one, giving the home folder's .config.
  qputenv("XDG_CONFIG_HOME", "relative/config");
  EXPECT_EQ(UserConfigHome(), QDir::homePath() + "/.config");
  qunsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(UserConfigHome(), QDir::homePath() + "/.config");
}
