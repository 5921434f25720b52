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

class QAction;
class QWidget;

// Loads the catalogue `fileName` from the program's "Languages" folder; with an empty
// name, the one LanguageCodes.csv maps the user's interface language to. Without a
// folder, mapping or catalogue every text stays English. Never throws.
void LoadTranslation(const QString& fileName);
// The same with the folder and the language identifier given.
void LoadTranslationFrom(const QString& languageFolder, const QString& fileName, uint16_t languageId);

// The translation of an English text, or the text itself when the catalogue has none
// (or no catalogue is loaded).
QString Translate(const QString& text);

// A text as the user reads it. The translation of the whole text when the catalogue has one;
// otherwise, when the text is an entry with numbered places filled in ("Save changes to %1?"
// made "Save changes to plan.vlmx?"), that entry's translation with the same values in its
// places, each value translated when the catalogue has it; otherwise the text itself. For
// texts that reach the user already filled in; a caller that has the pattern translates that.
QString TranslateFilled(const QString& text);

// The language of the loaded catalogue: the one it was chosen for, or for a catalogue named
// outright the first language the mapping file gives it. The C locale when none is known.
QLocale CatalogueLocale();

// When not empty, LoadTranslation takes its catalogues from this folder instead of the program's
// "Languages" folder: test programs, which do not stand beside the catalogues, set it.
extern QString LanguageFolderOverride;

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

// ---- The whole interface ----
//
// The catalogue of the user's language serves every window of the program, and Qt's own
// translations of the same language for its standard dialogs and buttons, and the program's
// windows, menus, actions and dialogs shown through the catalogue.
//
// Texts are translated where they reach the screen rather than where they are written: every
// action when it is added to a menu, tool bar or window and whenever its text changes, every
// window's labels, buttons, titles and hints when it is shown, and window titles when they
// change. So a command or dialog added anywhere in the program follows the language without
// asking for it. Texts that change while their window stays open (a status line, a label that
// counts) are translated where they are set.

// Called once when the main window is created, at the moment the catalogue is loaded: loads the
// catalogue of the user's language (LoadTranslation with no name) and Qt's translations
// ("qtbase_<language>" from Qt's translations folder) for the catalogue's language, translates
// every text of `window`, its actions and menus included, and keeps translating what the
// program shows from then on. Without a catalogue everything stays English and Qt's texts too.
// Never throws; a missing Qt translation leaves Qt's own texts English.
void LoadInterfaceLanguage(QWidget* window);

// Whether Qt's own translations of the catalogue's language are installed.
bool QtTranslationLoaded();

// Translates the texts of a widget and all its children: window title, labels, buttons, group
// titles, hints and the actions of every widget and menu, hidden and disabled ones included.
// Editable texts and list contents are never touched.
void TranslateWidgetTree(QWidget* widget);
// The same for one action: its caption, tool-bar caption and hints.
void TranslateAction(QAction* action);
