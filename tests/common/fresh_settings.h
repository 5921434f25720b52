// For test programs that create main windows: include this in one of their files (it needs
// the editor library). A window reads settings.ini when it starts and writes it when it
// closes, so without this every window would meet the settings the one before left behind
// beside the test program. Here each test gets a settings folder of its own, empty.
#pragma once
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>

#include "main.h"

class FreshSettingsFolder : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo&) override {
    fDir = std::make_unique<QTemporaryDir>();
    SettingsFolderOverride = fDir->path() + '/';
    // Nor do they meet recovery copies of other tests, or of the user's own sessions.
    RecoveryFolderOverride = fDir->path() + QStringLiteral("/recovery/");
  }

 private:
  std::unique_ptr<QTemporaryDir> fDir;
};

class InstallFreshSettingsFolder : public ::testing::Environment {
 public:
  void SetUp() override { ::testing::UnitTest::GetInstance()->listeners().Append(new FreshSettingsFolder); }
};

// Inline: one registration per program, however many files include this.
inline ::testing::Environment* const kFreshSettingsFolder =
    ::testing::AddGlobalTestEnvironment(new InstallFreshSettingsFolder);
