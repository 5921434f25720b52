// The recent-documents list: order, limit, and keeping it in the settings file.
#include "recent.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "inifile.h"

TEST(RecentDocuments, NewestFirstOnceAndAtMostEight) {
  TRecentDocuments recent;
  for (int i = 1; i <= 10; ++i) recent.Add(QStringLiteral("/d/%1.vlmx").arg(i));
  recent.Add("/d/5.vlmx");  // again: moves to the front
  recent.Add(QString());    // nothing
  EXPECT_EQ(recent.Paths(), QStringList({"/d/5.vlmx", "/d/10.vlmx", "/d/9.vlmx", "/d/8.vlmx", "/d/7.vlmx",
                                         "/d/6.vlmx", "/d/4.vlmx", "/d/3.vlmx"}));
  recent.Remove("/d/9.vlmx");
  EXPECT_EQ(recent.Paths().size(), 7);
  EXPECT_FALSE(recent.Paths().contains("/d/9.vlmx"));
  recent.Clear();
  EXPECT_TRUE(recent.Paths().isEmpty());
}

TEST(RecentDocuments, KeptInTheSettingsFileAndShrinksThere) {
  QTemporaryDir dir;
  const QString file = dir.filePath("settings.ini");
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Hand-edited: a blank slot, a repeat, blanks around a name, and a key of another program.
    f.write("[Recent]\r\nFile1=/a.vlmx\r\nFile2=\r\nFile3= /b.vlmx \r\nFile4=/a.vlmx\r\nOther=1\r\n");
  }
  TRecentDocuments recent;
  recent.Load(TIniFile(file));
  EXPECT_EQ(recent.Paths(), QStringList({"/a.vlmx", "/b.vlmx"}));

  recent.Remove("/a.vlmx");
  TIniFile ini(file);
  recent.Save(ini);
  QString reason;
  ASSERT_TRUE(ini.UpdateFile(&reason)) << reason.toStdString();
  TRecentDocuments again;
  again.Load(TIniFile(file));
  EXPECT_EQ(again.Paths(), QStringList({"/b.vlmx"}));
  EXPECT_EQ(TIniFile(file).ReadString("Recent", "Other", ""), "1");
}
