// The version block read from a program file, and the identity values built from it.
#include "versioninfo.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include "component.h"
#include "main.h"

namespace {

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString WriteTemp(const QTemporaryDir& dir, const QString& name, const QByteArray& data) {
  const QString path = dir.filePath(name);
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  f.write(data);
  return path;
}

// The block's marker, put together at run time so this test program holds it only once.
QByteArray Marker() { return QByteArray("\x7f") + QByteArray("VELLUMO-VERSION-BLOCK") + QByteArray("\x1a"); }

}  // namespace

TEST(ReadExeVersionData, ReadsTheBlockOfTheProgramFile) {
  // This test program links the editor, so it carries the block as the editor does.
  const TEXEVersionData d = ReadExeVersionData(QCoreApplication::applicationFilePath());
  EXPECT_EQ(d.CompanyName, "QUORVANE");
  EXPECT_EQ(d.ProductName, "Vellumo");
  EXPECT_EQ(d.ProductVersion, "1.1");
  EXPECT_EQ(d.FileVersion, "1.1.0.0");
  for (const QString* absent : {&d.Comments, &d.FileDescription, &d.InternalName, &d.LegalCopyright,
                                &d.LegalTrademarks, &d.OriginalFilename, &d.PrivateBuild, &d.SpecialBuild})
    EXPECT_TRUE(absent->isEmpty());
  const TFileVersionNumber v = ReadExeFileVersion(QCoreApplication::applicationFilePath());
  EXPECT_EQ(v.Major, 1);
  EXPECT_EQ(v.Minor, 1);
}

TEST(ReadExeVersionData, ReadsTheFileNotTheRunningProgram) {
  const QByteArray program = ReadAll(QCoreApplication::applicationFilePath());
  const qsizetype at = program.indexOf(Marker());
  ASSERT_GE(at, 0);
  // The block alone, with another company, behind some unrelated bytes.
  QByteArray block = program.mid(at, 4096);
  const qsizetype company = block.indexOf("QUORVANE");
  ASSERT_GT(company, 0);
  block.replace(company, 8, "ACMECORP");
  QTemporaryDir dir;
  const QString path = WriteTemp(dir, "other", QByteArray(1000, 'x') + block);
  const TEXEVersionData d = ReadExeVersionData(path);
  EXPECT_EQ(d.CompanyName, "ACMECORP");
  EXPECT_EQ(d.ProductName, "Vellumo");
}

TEST(ReadExeVersionData, FileWithoutABlockIsAnErrorNamingTheFile) {
  QTemporaryDir dir;
  const QString plain = WriteTemp(dir, "plain.txt", "no version here");
  const QString empty = WriteTemp(dir, "empty", "");
  // A marker with a cut-off block after it does not count as a block.
  const QString cut = WriteTemp(dir, "cut", Marker() + QByteArray(8, '\0'));
  for (const QString& path : {plain, empty, cut, dir.filePath("missing")}) {
    SCOPED_TRACE(path.toStdString());
    try {
      ReadExeVersionData(path);
      ADD_FAILURE() << "no error";
    } catch (const EToolkitError& e) {
      EXPECT_TRUE(e.Message().contains(path));
    }
    EXPECT_THROW(ReadExeFileVersion(path), EToolkitError);
  }
}

TEST(LoadAppIdentity, BuildsTitleAndVersionFromTheBlock) {
  LoadAppIdentity(QCoreApplication::applicationFilePath());
  EXPECT_EQ(AppCompanyName, "QUORVANE");
  EXPECT_EQ(AppProductName, "Vellumo");
  EXPECT_EQ(AppTitle, "QUORVANE - Vellumo");
  EXPECT_EQ(AppVersion, "1.1");
}
