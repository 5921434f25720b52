// Test entry point: a QApplication on the offscreen platform with the fonts the
// program itself registers, so text metrics are the same on every machine.
#include <QApplication>
#include <gtest/gtest.h>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#include "fonts.h"

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (!qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")) {
    QByteArray dir = "/tmp/vellumo-runtime-" + QByteArray::number(static_cast<qulonglong>(getuid()));
    mkdir(dir.constData(), 0700);
    qputenv("XDG_RUNTIME_DIR", dir);
  }
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  RegisterBundledFonts();
  return RUN_ALL_TESTS();
}
