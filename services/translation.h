// Texts of the maker's windows in the user's language, from a catalogue in the
// "Languages" folder beside the program.
//
// A catalogue "<Language>.lang.txt" holds lines "{English text}translation". The file
// "LanguageCodes.csv" maps Windows language identifiers (1031 for German, Germany) to
// catalogue names, one "number, file name" a line.
#pragma once
#include <QLocale>
#include <QString>
#include <QStringList>
#include <cstdint>

// Loads the catalogue `fileName` from the program's "Languages" folder; with an empty
// name, the one LanguageCodes.csv maps the user's interface language to. Without a
// folder, mapping or catalogue every text stays English. Never throws.
void LoadTranslation(const QString& fileName);
// The same with the folder and the language identifier given.
void LoadTranslationFrom(const QString& languageFolder, const QString& fileName, uint16_t languageId);

// The translation of an English text, or the text itself when the catalogue has none
// (or no catalogue is loaded).
QString Translate(const QString& text);

// The loaded catalogue's full path; empty when none is loaded.
QString TranslationCataloguePath();
// Names of the folder's "*lang.txt" files, as found at loading.
QStringList LanguageFileList();

// The Windows language identifier of a locale (de_DE gives 1031, fr_FR 1036, en_US 1033);
// a country without an identifier of its own takes its language's main one, and a locale
// unknown to Windows counts as English (United States).
uint16_t WindowsLanguageId(const QLocale& locale);
// The user's interface language as Windows would report it: the first of the languages
// the environment asks for (LANGUAGE, LC_ALL, LC_MESSAGES, LANG).
uint16_t UserInterfaceLanguageId();
