// An installed program finds its shipped data under ../share/vellumo and keeps its settings
// in the user's folder, even where it could write beside itself.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "appfolders.h"
#include "main.h"

namespace {
// prefix/bin and, when `installed`, prefix/share/vellumo/{Examples,Languages}.
QString MakeTree(const QTemporaryDir& prefix, bool installed) {
  QDir root(prefix.path());
  EXPECT_TRUE(root.mkpath("bin"));
  if (installed) {
    EXPECT_TRUE(root.mkpath("share/vellumo/Examples"));
    EXPECT_TRUE(root.mkpath("share/vellumo/Languages"));
  } else {
    EXPECT_TRUE(root.mkpath("bin/Examples"));
    EXPECT_TRUE(root.mkpath("bin/Languages"));
  }
  return root.filePath("bin");
}
}  // namespace

TEST(InstalledLayout, DataFoldersFollowTheTree) {
  QTemporaryDir installedPrefix, buildPrefix;
  const QString installedBin = MakeTree(installedPrefix, true), buildBin = MakeTree(buildPrefix, false);

  EXPECT_TRUE(IsInstalledLayout(installedBin));
  EXPECT_FALSE(IsInstalledLayout(buildBin));
  EXPECT_EQ(ProgramDataFolder(installedBin, "Examples"), installedPrefix.path() + "/share/vellumo/Examples/");
  EXPECT_EQ(ProgramDataFolder(installedBin, "Languages"),
            installedPrefix.path() + "/share/vellumo/Languages/");
  EXPECT_EQ(ProgramDataFolder(buildBin, "Examples"), buildBin + "/Examples/");
}

TEST(InstalledLayout, SettingsNeverGoBesideAnInstalledProgram) {
  QTemporaryDir installedPrefix, buildPrefix, config;
  const QString installedBin = MakeTree(installedPrefix, true), buildBin = MakeTree(buildPrefix, false);
  ASSERT_TRUE(IsFolderWritable(installedBin));  // as for root in /usr/bin

  EXPECT_EQ(ChooseSettingsFolder(installedBin, config.path(), "QUORVANE", "Vellumo"),
            config.path() + "/QUORVANE/Vellumo/");
  // A build folder keeps its settings beside the program while it can write there.
  EXPECT_EQ(ChooseSettingsFolder(buildBin, config.path(), "QUORVANE", "Vellumo"), buildBin + "/");
}
