// File names in the system's bytes: kept byte for byte, whether they are UTF-8 or not.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "docfile.h"
#include "filenames.h"

TEST(FileNames, BytesComeBackExactlyAndAreShownAsWellAsTheyDecode) {
  const struct {
    QByteArray bytes;
    QString shown;
  } rows[] = {
      {"plain.vlmx", QString::fromUtf16(u"plain.vlmx")},
      {"caf\xC3\xA9 \xE6\x97\xA5\xF0\x9F\x93\x90",
       QString::fromUtf8("caf\xC3\xA9 \xE6\x97\xA5\xF0\x9F\x93\x90")},
      {"caf\xE9.vlmx", QString::fromUtf16(u"caf\uFFFD.vlmx")},                // Latin-1
      {"\xFF\xFE", QString::fromUtf16(u"\uFFFD\uFFFD")},                      // never in UTF-8
      {"cut \xE2\x82", QString::fromUtf16(u"cut \uFFFD\uFFFD")},              // a sequence cut short
      {"\xC0\xAF", QString::fromUtf16(u"\uFFFD\uFFFD")},                      // an overlong "/"
      {"\xED\xA0\x80", QString::fromUtf16(u"\uFFFD\uFFFD\uFFFD")},            // an encoded surrogate
      {"\xF4\x90\x80\x80", QString::fromUtf16(u"\uFFFD\uFFFD\uFFFD\uFFFD")},  // beyond U+10FFFF
      {"\xF0\x90\x82\x80", QString::fromUtf8("\xF0\x90\x82\x80")},  // U+10080: its low half looks escaped
      {"a\x80"
       "b\xC3\xA9\xA9",
       QString::fromUtf16(u"a\uFFFDb\u00E9\uFFFD")},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.bytes.toHex(' ').toStdString());
    const QString name = DecodeFileName(row.bytes);
    EXPECT_EQ(EncodeFileName(name), row.bytes);
    EXPECT_EQ(DisplayFileName(name), row.shown);
    // Valid UTF-8 is decoded as any UTF-8 text is.
    if (!row.shown.contains(QChar::ReplacementCharacter)) EXPECT_EQ(name, QString::fromUtf8(row.bytes));
  }
  // Different bytes never make the same name.
  EXPECT_NE(DecodeFileName("\xE9"), DecodeFileName("\xC3\xA9"));
  EXPECT_NE(DecodeFileName("\xEF\xBF\xBD"), DecodeFileName("\xFF"));
}

TEST(FileNames, CommandLineNamesBecomeAbsoluteAndKeepTheirBytes) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QByteArray folder = QFile::encodeName(dir.path());
  ASSERT_EQ(::mkdir((folder + "/sub\xE9").constData(), 0755), 0);
  const QByteArray before = QFile::encodeName(QDir::currentPath());
  ASSERT_EQ(::chdir((folder + "/sub\xE9").constData()), 0);
  const QString relative = FileNameFromArgument("./x/../doc\xFF.vlmx");
  const QString absolute = FileNameFromArgument(folder + "//sub\xE9/doc\xFF.vlmx");
  ASSERT_EQ(::chdir(before.constData()), 0);
  EXPECT_EQ(EncodeFileName(relative), folder + "/sub\xE9/doc\xFF.vlmx");
  EXPECT_EQ(relative, absolute);

  // The document reader and writer reach the file by those bytes.
  QString error;
  ASSERT_TRUE(WriteDocumentFile(absolute, {"[TText:Text1]"}, &error)) << error.toStdString();
  QStringList lines;
  ASSERT_TRUE(ReadDocumentFile(absolute, &lines, &error)) << error.toStdString();
  EXPECT_EQ(lines, QStringList{"[TText:Text1]"});
  EXPECT_FALSE(ReadDocumentFile(DecodeFileName(folder + "/sub\xE9/doc\xFE.vlmx"), &lines, &error));
  EXPECT_TRUE(error.contains(QString::fromUtf16(u"sub\uFFFD/doc\uFFFD.vlmx"))) << error.toStdString();
}
