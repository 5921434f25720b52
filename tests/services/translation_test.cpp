// Choosing a catalogue from the user's language and looking texts up in it.
#include "translation.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "test_support.h"

namespace {

// A "Languages" folder made for one test.
class LanguageFolder {
 public:
  LanguageFolder() : fPath(fRoot.path() + "/Languages") { QDir().mkpath(fPath); }
  QString Path() const { return fPath; }
  void Write(const QString& name, const QByteArray& bytes) const {
    QFile f(fPath + '/' + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }

 private:
  QTemporaryDir fRoot;
  QString fPath;
};

class Translation : public ::testing::Test {
 protected:
  // Every test starts without a catalogue, as the program does.
  void SetUp() override { LoadTranslationFrom(QString(), QString(), 0); }
  void TearDown() override { LoadTranslationFrom(QString(), QString(), 0); }
  LanguageFolder folder;
};

}  // namespace

TEST_F(Translation, LanguageIdentifierPicksTheCatalogueThroughTheMappingFile) {
  folder.Write("German.lang.txt", "{Send}Senden\n");
  folder.Write("French.lang.txt", "{Send}Envoyer\n");
  // Blanks around both fields, a line without a comma, a name in other letter case.
  folder.Write("LanguageCodes.csv", "no comma here\n 1036 ,  french.LANG.TXT \n1031,German.lang.txt\n");

  LoadTranslationFrom(folder.Path(), QString(), 1036);
  EXPECT_EQ(Translate("Send"), "Envoyer");
  EXPECT_EQ(TranslationCataloguePath(), folder.Path() + "/French.lang.txt");  // spelled as in the folder

  LoadTranslationFrom(folder.Path(), QString(), 1031);
  EXPECT_EQ(Translate("Send"), "Senden");

  // A language without a line, or a line naming a file that is not there: English.
  folder.Write("LanguageCodes.csv", "1031,Deutsch.lang.txt\n");
  for (uint16_t id : {1031, 1033}) {
    LoadTranslationFrom(folder.Path(), QString(), id);
    EXPECT_EQ(Translate("Send"), "Send") << id;
    EXPECT_TRUE(TranslationCataloguePath().isEmpty()) << id;
  }
}

TEST_F(Translation, FirstMappingLineForTheLanguageDecides) {
  folder.Write("German.lang.txt", "{Send}Senden\n");
  folder.Write("French.lang.txt", "{Send}Envoyer\n");
  folder.Write("LanguageCodes.csv",
               "1031,German.lang.txt\n1031,French.lang.txt\n"
               "1036,Missing.lang.txt\n1036,French.lang.txt\n");
  LoadTranslationFrom(folder.Path(), QString(), 1031);
  EXPECT_EQ(Translate("Send"), "Senden");
  // ...even when the file it names is not there.
  LoadTranslationFrom(folder.Path(), QString(), 1036);
  EXPECT_EQ(Translate("Send"), "Send");
}

TEST_F(Translation, NamedCatalogueIsUsedWithoutTheMappingFile) {
  folder.Write("German.lang.txt", "{Send}Senden\n");
  folder.Write("LanguageCodes.csv", "1036,German.lang.txt\n");
  LoadTranslationFrom(folder.Path(), "  German.lang.txt ", 1033);
  EXPECT_EQ(Translate("Send"), "Senden");
}

TEST_F(Translation, LookupRules) {
  folder.Write("German.lang.txt",
               "; a comment line\n"
               "{Send}Senden\n"
               "{Send}Abschicken\n"     // a second entry: the first one wins
               "{OK}\n"                 // nothing after "}": English stays
               "{OK}Einverstanden\n"    // ...even with a later entry
               "{Yes}Ja}mit Klammer\n"  // everything after the first "}" is the translation
               "{About %s}Über %s\n"
               "{a}b}x\n"           // a line whose key ends inside a longer text
               "{No\n"              // no "}": not an entry
               "  {Info}Hinweis\n"  // not at the line's start: not an entry
               "{Failure}Fehler");  // no line ending at the end of the file
  LoadTranslationFrom(folder.Path(), "German.lang.txt", 0);

  struct Case {
    const char* english;
    QString expected;
  };
  const Case cases[] = {
      {"Send", "Senden"},
      {"OK", "OK"},
      {"Yes", "Ja}mit Klammer"},
      {"About %s", QString::fromUtf8("Über %s")},
      {"a}b", "b}x"},  // the key ends at the line's first "}", whatever the text
      {"a", "b}x"},
      {"No", "No"},
      {"Info", "Info"},
      {"Failure", "Fehler"},
      {"send", "send"},  // letter case matters
      {"Send ", "Send "},
      {"", ""},
      {"Not in the catalogue", "Not in the catalogue"},
  };
  for (const Case& c : cases) EXPECT_EQ(Translate(c.english), c.expected) << c.english;
}

TEST_F(Translation, LineEndingsAndByteOrderMark) {
  const struct {
    const char* name;
    QByteArray bytes;
  } files[] = {
      {"CRLF", "{Send}Senden\r\n{No}Nein\r\n"},
      {"LF", "{Send}Senden\n{No}Nein\n"},
      {"CR", "{Send}Senden\r{No}Nein\r"},
      {"BOM", "\xEF\xBB\xBF{Send}Senden\r\n{No}Nein"},
  };
  for (const auto& f : files) {
    folder.Write("German.lang.txt", f.bytes);
    LoadTranslationFrom(folder.Path(), "German.lang.txt", 0);
    EXPECT_EQ(Translate("Send"), "Senden") << f.name;
    EXPECT_EQ(Translate("No"), "Nein") << f.name;
  }
}

TEST_F(Translation, MappingFileWithByteOrderMarkAndCrLf) {
  folder.Write("German.lang.txt", "{Send}Senden\n");
  folder.Write("LanguageCodes.csv",
               "\xEF\xBB\xBF"
               "1031,German.lang.txt\r\n");
  LoadTranslationFrom(folder.Path(), QString(), 1031);
  EXPECT_EQ(Translate("Send"), "Senden");

  // UTF-16 with its mark, as a Windows editor may save it.
  QByteArray utf16("\xFF\xFE", 2);
  for (QChar ch : QStringLiteral("1031,German.lang.txt\r\n")) {
    utf16.append(char(ch.unicode() & 0xFF));
    utf16.append(char(ch.unicode() >> 8));
  }
  folder.Write("LanguageCodes.csv", utf16);
  LoadTranslationFrom(folder.Path(), QString(), 1031);
  EXPECT_EQ(Translate("Send"), "Senden");
}

TEST_F(Translation, MissingPiecesLeaveEveryTextEnglishAndCreateNothing) {
  folder.Write("German.lang.txt", "{Send}Senden\n");
  LoadTranslationFrom(folder.Path(), "German.lang.txt", 0);
  ASSERT_EQ(Translate("Send"), "Senden");

  // No folder at all.
  const QString missing = folder.Path() + "/nowhere";
  LoadTranslationFrom(missing, QString(), 1031);
  EXPECT_EQ(Translate("Send"), "Send");
  EXPECT_TRUE(LanguageFileList().isEmpty());
  EXPECT_FALSE(QFileInfo::exists(missing));

  // A folder without a mapping file, and a named catalogue that is not there.
  LoadTranslationFrom(folder.Path(), QString(), 1031);
  EXPECT_EQ(Translate("Send"), "Send");
  LoadTranslationFrom(folder.Path(), "Klingon.lang.txt", 1031);
  EXPECT_EQ(Translate("Send"), "Send");
  EXPECT_EQ(QDir(folder.Path()).entryList(QDir::Files), QStringList({"German.lang.txt"}));
}

TEST_F(Translation, FoldersAndJunkNeverGiveATranslation) {
  // A folder where a catalogue should be, and a catalogue of binary junk.
  QDir(folder.Path()).mkdir("Folder.lang.txt");
  folder.Write("LanguageCodes.csv", "1031,Folder.lang.txt\n1036,Junk.lang.txt\n");
  folder.Write("Junk.lang.txt", QByteArray("\x00\xFF\xFE{Send\x00}x\n\xC3", 12));
  LoadTranslationFrom(folder.Path(), QString(), 1031);
  EXPECT_FALSE(LanguageFileList().contains("Folder.lang.txt"));
  EXPECT_EQ(Translate("Send"), "Send");
  LoadTranslationFrom(folder.Path(), QString(), 1036);
  EXPECT_EQ(Translate("Send"), "Send");
}

TEST_F(Translation, FileListHoldsTheFolderFilesEndingInLangTxt) {
  folder.Write("German.lang.txt", "");
  folder.Write("Frenchlang.txt", "");
  folder.Write("Notes.txt", "");
  folder.Write("Italian.LANG.TXT", "");
  folder.Write("LanguageCodes.csv", "");
  LoadTranslationFrom(folder.Path(), QString(), 1031);
  QStringList files = LanguageFileList();
  files.sort();
  EXPECT_EQ(files, QStringList({"Frenchlang.txt", "German.lang.txt", "Italian.LANG.TXT"}));
}

TEST(WindowsLanguageId, MapsLocalesToTheirIdentifiers) {
  const struct {
    const char* locale;
    uint16_t id;
  } cases[] =
      {
          {"de_DE", 1031}, {"de_AT", 3079}, {"de_CH", 2055}, {"fr_FR", 1036}, {"fr_CA", 3084},
          {"es_ES", 3082}, {"es_MX", 2058}, {"en_US", 1033}, {"en_GB", 2057}, {"it_IT", 1040},
          {"ja_JP", 1041}, {"zh_CN", 2052}, {"zh_TW", 1028}, {"pt_BR", 1046}, {"pt_PT", 2070},
          {"de", 1031},     // a language alone takes its main country
          {"de_BE", 1031},  // a country without its own identifier takes the language's main one
          {"C", 1033},      // no language at all: English (United States)
      };
  for (const auto& c : cases) EXPECT_EQ(WindowsLanguageId(QLocale(c.locale)), c.id) << c.locale;
}

// The catalogues that ship with the program translate every text the program looks up,
// and the mapping file reaches each of them.
TEST_F(Translation, ShippedCataloguesAreComplete) {
  const QStringList keys = {"feedback",
                            "We would really appreciate your feedback.",
                            "What did you like or dislike?",
                            "Include my e-mail:",
                            "Send",
                            "I like it!",
                            "I dislike it!",
                            "Failure",
                            "Invalid e-mail address!",
                            "Success",
                            "Your feedback is received.",
                            "Thank you!",
                            "Something went wrong. Your feedback could not be delivered.",
                            "Please try again later.",
                            "About %s",
                            "OK",
                            "Info",
                            "Acknowledgements...",
                            "How to uninstall...",
                            "UPDATE AVAILABLE",
                            "Click to download",
                            "Yes",
                            "No",
                            "Confirmation",
                            "Restart Application?"};
  const QString shipped = SourcePath("resources/Languages");
  const struct {
    uint16_t id;
    const char* file;
    const char* send;
  } languages[] = {{1031, "German.lang.txt", "Senden"},  {3079, "German.lang.txt", "Senden"},
                   {1036, "French.lang.txt", "Envoyer"}, {3082, "Spanish.lang.txt", "Enviar"},
                   {1034, "Spanish.lang.txt", "Enviar"}, {2058, "Spanish.lang.txt", "Enviar"}};
  for (const auto& lang : languages) {
    LoadTranslationFrom(shipped, QString(), lang.id);
    ASSERT_EQ(TranslationCataloguePath(), shipped + '/' + lang.file) << lang.id;
    EXPECT_EQ(Translate("Send"), lang.send);
    // Every key has an entry of its own with a translation (the lookup answers the key
    // itself both for a missing and for an empty entry, so the lines are checked).
    QFile f(TranslationCataloguePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    for (const QString& key : keys) {
      const qsizetype at = text.indexOf('{' + key + '}');
      ASSERT_GE(at, 0) << lang.file << ": " << key.toStdString();
      const QString rest = text.mid(at + key.size() + 2).section('\n', 0, 0);
      EXPECT_FALSE(rest.trimmed().isEmpty()) << lang.file << ": " << key.toStdString();
    }
    EXPECT_TRUE(Translate("About %s").contains("%s")) << lang.file;
  }
  LoadTranslationFrom(shipped, QString(), 1033);
  EXPECT_EQ(Translate("Send"), "Send");
}

// The interface language comes from the environment the program starts in. Qt reads it
// once per process, so each case runs this test program again.
TEST(UserInterfaceLanguageId, FollowsTheEnvironment) {
  const QByteArray expected = qgetenv("VELLUMO_EXPECTED_LANGUAGE_ID");
  if (!expected.isEmpty()) {
    EXPECT_EQ(UserInterfaceLanguageId(), expected.toUInt());
    return;
  }
  const struct {
    const char* language;
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    uint16_t id;
  } cases[] = {
      {"", "", "", "de_DE.UTF-8", 1031},
      {"", "", "fr_CA.UTF-8", "de_DE.UTF-8", 3084},
      {"", "es_ES.UTF-8", "fr_FR.UTF-8", "de_DE.UTF-8", 3082},
      {"fr_FR:de_DE", "", "", "en_US.UTF-8", 1036},
      {"", "", "", "C", 1033},
  };
  for (const auto& c : cases) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const std::pair<const char*, const char*> vars[] = {
        {"LANGUAGE", c.language}, {"LC_ALL", c.lcAll}, {"LC_MESSAGES", c.lcMessages}, {"LANG", c.lang}};
    for (const auto& [name, value] : vars) {
      env.remove(name);
      if (*value) env.insert(name, value);
    }
    env.insert("VELLUMO_EXPECTED_LANGUAGE_ID", QString::number(c.id));
    QProcess child;
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=UserInterfaceLanguageId.FollowsTheEnvironment"});
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitCode(), 0) << c.language << ' ' << c.lcAll << ' ' << c.lcMessages << ' ' << c.lang
                                   << '\n'
                                   << child.readAllStandardOutput().toStdString();
  }
}

// Texts that reach the user already filled in are recognised by their entry's places.
TEST_F(Translation, FilledInTextsTakeTheirEntrysTranslation) {
  folder.Write("German.lang.txt",
               "{Cannot open the document \"%1\": %2}Das Dokument „%1“ kann nicht geöffnet werden: %2\n"
               "{Invalid property value '%1'}Ungültiger Eigenschaftswert „%1“\n"
               "{%2 of %1 done}%1: %2 erledigt\n"
               "{%1 %}%1 Prozent\n"
               "{untitled}unbenannt\n"
               "{Save changes to %1?}\n"
               "{Save changes to untitled?}Exakt\n");
  LoadTranslationFrom(folder.Path(), "German.lang.txt", 0);
  const struct {
    const char* text;
    const char* shown;
  } cases[] = {
      // A value that is itself a filled-in text of the catalogue is translated too.
      {"Cannot open the document \"/tmp/a.vlmx\": Invalid property value 'x'",
       "Das Dokument „/tmp/a.vlmx“ kann nicht geöffnet werden: Ungültiger Eigenschaftswert „x“"},
      // Places in another order; a value holding a place marker stays as it is.
      {"3 of 7 done", "7: 3 erledigt"},
      {"%1 of %2 done", "%2: %1 erledigt"},
      // A value that is a text of the catalogue.
      {"untitled of 7 done", "7: unbenannt erledigt"},
      // An entry of places and signs alone never takes other texts; an empty one leaves the text.
      {"100 %", "100 %"},
      {"Save changes to a.vlmx?", "Save changes to a.vlmx?"},
      // The whole text's own entry comes first.
      {"Save changes to untitled?", "Exakt"},
      {"Nothing like it", "Nothing like it"},
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TranslateFilled(QString::fromUtf8(c.text)), QString::fromUtf8(c.shown)) << c.text;
  LoadTranslationFrom(QString(), QString(), 0);
  EXPECT_EQ(TranslateFilled("3 of 7 done"), "3 of 7 done");
}

// Qt's own texts follow the catalogue's language, which comes from the mapping file.
TEST_F(Translation, CatalogueLanguageComesFromTheMapping) {
  folder.Write("German.lang.txt", "{Send}Senden\n");
  folder.Write("Other.lang.txt", "{Send}Andere\n");
  folder.Write("LanguageCodes.csv", "1031,German.lang.txt\n3079,German.lang.txt\n9999,Other.lang.txt\n");
  LoadTranslationFrom(folder.Path(), QString(), 3079);
  EXPECT_EQ(CatalogueLocale().name(), "de_AT");
  // Named outright: the first language the mapping gives it.
  LoadTranslationFrom(folder.Path(), "German.lang.txt", 0);
  EXPECT_EQ(CatalogueLocale().name(), "de_DE");
  // A language identifier without a locale, and no catalogue at all: no language.
  LoadTranslationFrom(folder.Path(), QString(), 9999);
  EXPECT_EQ(Translate("Send"), "Andere");
  EXPECT_EQ(CatalogueLocale().language(), QLocale::C);
  LoadTranslationFrom(folder.Path(), QString(), 1036);
  EXPECT_EQ(CatalogueLocale().language(), QLocale::C);
}
