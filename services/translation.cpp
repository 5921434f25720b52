#include "translation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStringConverter>
#include <QStringDecoder>

#include "appfolders.h"

namespace {

// A catalogue or mapping file larger than this is not one: it is treated as unreadable.
constexpr qint64 kMaxFileSize = 16 << 20;

struct TCatalogue {
  QString LanguageFolder;
  QStringList LanguageFiles;
  QString Path;
  QStringList Lines;
  // English text -> translation of its first entry; built once so that a lookup does not
  // scan the catalogue. Texts containing "}" are looked up by scanning (see Translate).
  QHash<QString, QString> FirstEntries;
  // The language the catalogue was chosen for (0 when it was named instead).
  uint16_t LanguageId = 0;
  // Entries whose English text has numbered places ("Save changes to %1?"), to recognise a
  // text filled in before it reached the lookup.
  struct TPattern {
    QRegularExpression Filled;  // the English text with each place matching any text
    QList<int> Places;          // the place number of each capture, in order
    QString Translation;
  };
  std::vector<TPattern> Patterns;
};

TCatalogue& Catalogue() {
  static TCatalogue catalogue;
  return catalogue;
}

// The whole file, or nothing when it cannot be read (or is absurdly large).
std::optional<QByteArray> ReadSmallFile(const QString& path) {
  if (!QFileInfo(path).isFile()) return std::nullopt;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileSize) return std::nullopt;
  QByteArray data = file.read(kMaxFileSize + 1);
  if (data.size() > kMaxFileSize || file.error() != QFileDevice::NoError) return std::nullopt;
  return data;
}

// Lines ending in CR LF, LF or CR.
QStringList SplitLines(const QString& text) {
  QStringList lines;
  qsizetype start = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c != u'\r' && c != u'\n') continue;
    lines << text.mid(start, i - start);
    if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines << text.mid(start);
  return lines;
}

// UTF-8, or whatever a byte-order mark says.
QString DecodeText(const QByteArray& data) {
  const std::optional<QStringConverter::Encoding> bom = QStringConverter::encodingForData(data);
  QStringDecoder decoder(bom.value_or(QStringConverter::Utf8));
  return decoder.decode(data);
}

// The catalogue named in the mapping file for the language, spelled as in the folder; empty
// when the language has no line or its file is not there.
QString MappedCatalogue(const QString& mappingFile, uint16_t languageId, const QStringList& languageFiles) {
  const std::optional<QByteArray> data = ReadSmallFile(mappingFile);
  if (!data) return QString();
  const QString code = QString::number(languageId);
  for (const QString& line : SplitLines(DecodeText(*data))) {
    const qsizetype comma = line.indexOf(u',');
    if (comma < 0 || line.left(comma).trimmed() != code) continue;
    const QString name = line.mid(comma + 1).trimmed();
    for (const QString& file : languageFiles)
      if (file.compare(name, Qt::CaseInsensitive) == 0) return file;
    return QString();
  }
  return QString();
}

struct TLanguageIdRow {
  const char* Locale;  // language_COUNTRY, the main country of a language first
  uint16_t Id;
};

// From the published list of Windows language identifiers (LCIDs).
constexpr TLanguageIdRow kLanguageIds[] = {
    {"en_US", 1033},  {"en_GB", 2057},  {"en_AU", 3081},  {"en_CA", 4105},  {"en_NZ", 5129},
    {"en_IE", 6153},  {"en_ZA", 7177},  {"en_JM", 8201},  {"en_BZ", 10249}, {"en_TT", 11273},
    {"en_ZW", 12297}, {"en_PH", 13321}, {"en_IN", 16393}, {"en_MY", 17417}, {"en_SG", 18441},
    {"de_DE", 1031},  {"de_CH", 2055},  {"de_AT", 3079},  {"de_LU", 4103},  {"de_LI", 5127},
    {"fr_FR", 1036},  {"fr_BE", 2060},  {"fr_CA", 3084},  {"fr_CH", 4108},  {"fr_LU", 5132},
    {"fr_MC", 6156},  {"es_ES", 3082},  {"es_MX", 2058},  {"es_GT", 4106},  {"es_CR", 5130},
    {"es_PA", 6154},  {"es_DO", 7178},  {"es_VE", 8202},  {"es_CO", 9226},  {"es_PE", 10250},
    {"es_AR", 11274}, {"es_EC", 12298}, {"es_CL", 13322}, {"es_UY", 14346}, {"es_PY", 15370},
    {"es_BO", 16394}, {"es_SV", 17418}, {"es_HN", 18442}, {"es_NI", 19466}, {"es_PR", 20490},
    {"es_US", 21514}, {"it_IT", 1040},  {"it_CH", 2064},  {"nl_NL", 1043},  {"nl_BE", 2067},
    {"pt_BR", 1046},  {"pt_PT", 2070},  {"sv_SE", 1053},  {"sv_FI", 2077},  {"da_DK", 1030},
    {"nb_NO", 1044},  {"nn_NO", 2068},  {"fi_FI", 1035},  {"is_IS", 1039},  {"pl_PL", 1045},
    {"cs_CZ", 1029},  {"sk_SK", 1051},  {"hu_HU", 1038},  {"ro_RO", 1048},  {"bg_BG", 1026},
    {"hr_HR", 1050},  {"sl_SI", 1060},  {"sr_RS", 10266}, {"et_EE", 1061},  {"lv_LV", 1062},
    {"lt_LT", 1063},  {"el_GR", 1032},  {"tr_TR", 1055},  {"ru_RU", 1049},  {"uk_UA", 1058},
    {"be_BY", 1059},  {"ca_ES", 1027},  {"eu_ES", 1069},  {"gl_ES", 1110},  {"he_IL", 1037},
    {"ar_SA", 1025},  {"ar_EG", 3073},  {"fa_IR", 1065},  {"hi_IN", 1081},  {"th_TH", 1054},
    {"vi_VN", 1066},  {"id_ID", 1057},  {"ms_MY", 1086},  {"ja_JP", 1041},  {"ko_KR", 1042},
    {"zh_CN", 2052},  {"zh_TW", 1028},  {"zh_HK", 3076},  {"zh_SG", 4100},  {"zh_MO", 5124},
};
constexpr uint16_t kEnglishUnitedStates = 1033;

bool KnownLanguage(uint16_t id) {
  for (const TLanguageIdRow& row : kLanguageIds)
    if (row.Id == id) return true;
  return false;
}

const QRegularExpression& PlaceExpression() {
  static const QRegularExpression place(QStringLiteral("%([1-9])"));
  return place;
}

// A pattern for an entry with numbered places; none for an entry without places or one made of
// places and punctuation alone ("%1 %"), which would take any text for its own.
std::optional<TCatalogue::TPattern> PatternOf(const QString& english, const QString& translation) {
  TCatalogue::TPattern pattern;
  QString expression;
  qsizetype from = 0;
  bool letters = false;
  QRegularExpressionMatchIterator it = PlaceExpression().globalMatch(english);
  while (it.hasNext()) {
    const QRegularExpressionMatch m = it.next();
    const QString literal = english.mid(from, m.capturedStart() - from);
    for (const QChar c : literal) letters = letters || c.isLetter();
    expression += QRegularExpression::escape(literal) + QStringLiteral("(.*?)");
    pattern.Places << m.captured(1).toInt();
    from = m.capturedEnd();
  }
  const QString tail = english.mid(from);
  for (const QChar c : tail) letters = letters || c.isLetter();
  if (pattern.Places.isEmpty() || !letters) return std::nullopt;
  expression += QRegularExpression::escape(tail);
  pattern.Filled = QRegularExpression(QRegularExpression::anchoredPattern(expression),
                                      QRegularExpression::DotMatchesEverythingOption);
  pattern.Translation = translation;
  return pattern;
}

}  // namespace

QString LanguageFolderOverride;

uint16_t WindowsLanguageId(const QLocale& locale) {
  const QString name = locale.name();  // "de_DE"
  const QString language = name.section(u'_', 0, 0) + u'_';
  const TLanguageIdRow* main = nullptr;
  for (const TLanguageIdRow& row : kLanguageIds) {
    const QLatin1StringView rowName(row.Locale);
    if (rowName == name) return row.Id;
    if (!main && rowName.startsWith(language)) main = &row;
  }
  return main ? main->Id : kEnglishUnitedStates;
}

uint16_t UserInterfaceLanguageId() {
  const QLocale system = QLocale::system();
  const QStringList wanted = system.uiLanguages();
  return WindowsLanguageId(wanted.isEmpty() ? system : QLocale(wanted.first()));
}

void LoadTranslation(const QString& fileName) {
  const QString folder =
      !LanguageFolderOverride.isEmpty()
          ? LanguageFolderOverride
          : ProgramDataFolder(QCoreApplication::applicationDirPath(), QStringLiteral("Languages"));
  // Asking for the language costs a look at the environment; only worth it with a folder.
  LoadTranslationFrom(folder, fileName, QFileInfo(folder).isDir() ? UserInterfaceLanguageId() : 0);
}

void LoadTranslationFrom(const QString& languageFolder, const QString& fileName, uint16_t languageId) {
  TCatalogue& c = Catalogue();
  c = TCatalogue();
  c.LanguageFolder = languageFolder;
  const QDir dir(languageFolder);
  if (!QFileInfo(languageFolder).isDir()) return;
  c.LanguageFiles = dir.entryList({QStringLiteral("*lang.txt")}, QDir::Files | QDir::Hidden, QDir::Unsorted);

  QString catalogueName = fileName.trimmed();
  const QString mappingFile = dir.filePath(QStringLiteral("LanguageCodes.csv"));
  if (catalogueName.isEmpty() && QFileInfo::exists(mappingFile)) {
    catalogueName = MappedCatalogue(mappingFile, languageId, c.LanguageFiles);
    c.LanguageId = languageId;
  }
  if (catalogueName.isEmpty()) return;
  const QString path = dir.filePath(catalogueName);
  // A catalogue that cannot be read counts as none; start-up goes on in English.
  const std::optional<QByteArray> data = ReadSmallFile(path);
  if (!data) return;
  QString text = QString::fromUtf8(*data);
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  c.Path = path;
  c.Lines = SplitLines(text);
  for (const QString& line : c.Lines) {
    if (!line.startsWith(u'{')) continue;
    const qsizetype close = line.indexOf(u'}');
    if (close < 0) continue;
    const QString english = line.mid(1, close - 1);
    if (c.FirstEntries.contains(english)) continue;
    const QString translation = line.mid(close + 1);
    c.FirstEntries.insert(english, translation);
    if (translation.isEmpty()) continue;
    if (std::optional<TCatalogue::TPattern> pattern = PatternOf(english, translation))
      c.Patterns.push_back(std::move(*pattern));
  }
  if (!KnownLanguage(c.LanguageId)) {
    // A catalogue named outright (or chosen for a language without a locale of its own)
    // speaks the language of the first mapping line that names it.
    const QString name = QFileInfo(path).fileName();
    const std::optional<QByteArray> mapping = ReadSmallFile(mappingFile);
    for (const QString& line : mapping ? SplitLines(DecodeText(*mapping)) : QStringList()) {
      const qsizetype comma = line.indexOf(u',');
      if (comma < 0 || line.mid(comma + 1).trimmed().compare(name, Qt::CaseInsensitive) != 0) continue;
      const auto id = static_cast<uint16_t>(line.left(comma).trimmed().toUInt());
      if (!KnownLanguage(id)) continue;
      c.LanguageId = id;
      break;
    }
  }
}

QString Translate(const QString& text) {
  const TCatalogue& c = Catalogue();
  if (c.Path.isEmpty()) return text;
  QString translation;
  if (!text.contains(u'}')) {
    // For a text without "}", the entry whose line begins with "{text}" is exactly the
    // one whose key (up to the line's first "}") is the text.
    translation = c.FirstEntries.value(text);
  } else {
    // Otherwise the key of such a line ends inside the text: scan, as the lines stand.
    const QString key = u'{' + text + u'}';
    for (const QString& line : c.Lines) {
      if (!line.startsWith(key)) continue;
      translation = line.mid(line.indexOf(u'}') + 1);
      break;
    }
  }
  return translation.isEmpty() ? text : translation;
}

namespace {

// TranslateFilled, going `depth` more levels into the values of a filled-in text: a reason
// inside a message ("Cannot open the document \"%1\": %2" with an "Invalid property value
// '%1'" as its %2) is itself filled in.
QString TranslateFilledTo(const QString& text, int depth) {
  const TCatalogue& c = Catalogue();
  if (c.Path.isEmpty() || text.isEmpty()) return text;
  const QString whole = Translate(text);
  if (whole != text || depth < 0 || c.Patterns.empty() || text.size() > 4096) return whole;
  for (const TCatalogue::TPattern& pattern : c.Patterns) {
    const QRegularExpressionMatch m = pattern.Filled.match(text);
    if (!m.hasMatch()) continue;
    // The values go into the translation's places in one pass, so a value that itself holds
    // "%2" stays as it is.
    QString result;
    qsizetype from = 0;
    QRegularExpressionMatchIterator it = PlaceExpression().globalMatch(pattern.Translation);
    while (it.hasNext()) {
      const QRegularExpressionMatch place = it.next();
      result += pattern.Translation.mid(from, place.capturedStart() - from);
      const qsizetype capture = pattern.Places.indexOf(place.captured(1).toInt());
      result += capture < 0 ? place.captured()
                            : TranslateFilledTo(m.captured(static_cast<int>(capture) + 1), depth - 1);
      from = place.capturedEnd();
    }
    return result + pattern.Translation.mid(from);
  }
  return text;
}

}  // namespace

QString TranslateFilled(const QString& text) { return TranslateFilledTo(text, 1); }

QLocale CatalogueLocale() {
  const TCatalogue& c = Catalogue();
  if (c.Path.isEmpty() || c.LanguageId == 0) return QLocale::c();
  for (const TLanguageIdRow& row : kLanguageIds)
    if (row.Id == c.LanguageId) return QLocale(QString::fromLatin1(row.Locale));
  return QLocale::c();
}

QString TranslationCataloguePath() { return Catalogue().Path; }

QStringList LanguageFileList() { return Catalogue().LanguageFiles; }
