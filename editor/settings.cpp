// The settings file settings.ini and the two template objects new diagram objects take
// their looks from.
#include <QDir>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QUrl>
#include <algorithm>
#include <cstdlib>

#include "Glyphon2.h"
#include "filenames.h"
#include "inifile.h"
#include "main.h"

bool SaveSettingsOnExit = true;
QString SettingsFolderOverride;

namespace {

const QString kMainWinPos = QStringLiteral("MainWinPos");
const QString kDefLine = QStringLiteral("DefLine");
const QString kDefSolid = QStringLiteral("DefSolid");
const QString kBackground = QStringLiteral("Background");
const QString kSetup = QStringLiteral("Setup");
const QString kMaker = QStringLiteral("Maker");
const QString kDefaultMakerAddress = QStringLiteral("https://www.quorvane.com/");

constexpr int kMinStoredSize = 100;
// Bounds beyond which a stored number is damage, not a choice anyone made: such a value
// is read as missing. Pens as wide as these already fill any diagram.
constexpr int kMaxPenWidth = 500;
constexpr int kMaxFontSize = 1000;
constexpr int kLastSystemColorIndex = 30;
// Seconds between recovery copies: a day at most, 0 for none.
constexpr int kDefaultRecoveryInterval = 60;
constexpr int kMaxRecoveryInterval = 24 * 60 * 60;

// A colour in the toolkit's form: 0x00BBGGRR, "none", or a system colour.
bool IsColorValue(int32_t c) {
  if (c >= 0 && c <= 0xFFFFFF) return true;
  if (c == clNone) return true;
  return (c & clSystemColor) == clSystemColor && (c & 0x00FFFFFF) <= kLastSystemColorIndex;
}

TColor ReadColor(const TIniFile& ini, const QString& section, const QString& key, TColor def) {
  const int32_t v = ini.ReadInteger(section, key, def);
  return IsColorValue(v) ? v : def;
}

int ReadIntegerIn(const TIniFile& ini, const QString& section, const QString& key, int def, int lo, int hi) {
  const int32_t v = ini.ReadInteger(section, key, def);
  return v >= lo && v <= hi ? v : def;
}

std::optional<int32_t> ReadOptionalInteger(const TIniFile& ini, const QString& section, const QString& key) {
  const std::optional<QString> text = ini.ReadValue(section, key);
  return text ? ParseIniInteger(text->toUtf8()) : std::nullopt;
}

void ReadPen(const TIniFile& ini, const QString& section, TDrawObject* obj) {
  obj->Pen()->SetColor(ReadColor(ini, section, QStringLiteral("PenColor"), clBlack));
  obj->Pen()->SetWidth(
      ReadIntegerIn(ini, section, QStringLiteral("PenWidth"), obj->Pen()->Width(), 0, kMaxPenWidth));
  obj->Pen()->SetStyle(static_cast<TPenStyle>(
      ReadIntegerIn(ini, section, QStringLiteral("PenStyle"), psSolid, psSolid, psAlternate)));
}

void WriteLooks(TIniFile& ini, const QString& section, TDrawObject* obj) {
  ini.WriteInteger(section, QStringLiteral("Color"), obj->Color());
  ini.WriteInteger(section, QStringLiteral("ShadowSize"), obj->ShadowSize());
  ini.WriteInteger(section, QStringLiteral("ShadowColor"), obj->ColorShadow());
  ini.WriteInteger(section, QStringLiteral("PenColor"), obj->Pen()->Color());
  ini.WriteInteger(section, QStringLiteral("PenWidth"), obj->Pen()->Width());
  ini.WriteInteger(section, QStringLiteral("PenStyle"), obj->Pen()->Style());
}

// The help page is opened in the browser, so only a web address is taken; anything else
// (a local file, a script, a relative path) keeps the maker's own address.
QString ReadMakerAddress(const TIniFile& ini) {
  const QString text = ini.ReadString(kMaker, QStringLiteral("BaseAddress"), kDefaultMakerAddress).trimmed();
  const QUrl url(text, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty() ||
      text.contains(QChar(u' ')))
    return kDefaultMakerAddress;
  // The help path is appended to it, so it ends with a slash.
  return text.endsWith(u'/') ? text : text + u'/';
}

void ShowErrorBox(const QString& message) { QMessageBox::critical(nullptr, ApplicationTitle, message); }

}  // namespace

TWindowPlacement StoredWindowPlacement(std::optional<int> left, std::optional<int> top, int width, int height,
                                       const QList<QRect>& screens) {
  if (!left || !top || width <= kMinStoredSize || height <= kMinStoredSize)
    return {TWindowPlacement::Centred, {}};
  // A maximised window is written with its frame just outside the screen.
  if (*left < 0 && *top < 0) return {TWindowPlacement::Maximised, {}};
  // A size no desktop can show is damage; the window is kept within the whole desktop.
  QRect desktop;
  for (const QRect& s : screens) desktop |= s;
  const int w = std::min(width, std::max(desktop.width(), kMinStoredSize + 1));
  const int h = std::min(height, std::max(desktop.height(), kMinStoredSize + 1));
  // Near the ends of the 32-bit range a rectangle's right edge would overflow; no screen is there.
  constexpr int kFar = 1 << 28;
  if (std::abs(int64_t(*left)) > kFar || std::abs(int64_t(*top)) > kFar)
    return {TWindowPlacement::Centred, {}};
  QRect rect(*left, *top, w, h);
  // The monitor the window was on: the one holding its corner, else the one it overlaps most.
  // Monitors come and go, and a window that would open on none of them opens centred instead.
  const QRect* home = nullptr;
  qint64 bestArea = 0;
  for (const QRect& s : screens) {
    if (s.contains(rect.topLeft())) {
      home = &s;
      break;
    }
    const QRect common = s.intersected(rect);
    const qint64 area = qint64(common.width()) * common.height();
    if (area > bestArea) {
      bestArea = area;
      home = &s;
    }
  }
  if (!home) return {TWindowPlacement::Centred, {}};
  // Pulled back so that its right and bottom edges stay inside that monitor's work area.
  if (rect.x() + w > home->x() + home->width()) rect.moveLeft(home->x() + home->width() - w);
  if (rect.y() + h > home->y() + home->height()) rect.moveTop(home->y() + home->height() - h);
  return {TWindowPlacement::Placed, rect};
}

QString SettingsFileName() { return SettingsFolder + QStringLiteral("settings.ini"); }

void TAppForm::CreateTemplatesAndReadSettings() {
  ShowSettingsError = ShowErrorBox;
  auto* line = new TLine(this);
  line->SetName(QStringLiteral("DefaultLine"));
  line->SetCanFocus(false);
  line->SetArrow2(true);
  tmpLine = line;
  auto* solid = new TRectangle(this);
  solid->SetName(QStringLiteral("DefaultSolid"));
  solid->Strings()->SetText(QStringLiteral("DefaultSolid"));
  solid->SetCanFocus(false);
  tmpSolid = solid;
  SaveSettingsOnExit = true;
  LoadSettings();
}

void TAppForm::LoadSettings() {
  const TIniFile ini(SettingsFileName());

  const std::optional<int32_t> left = ReadOptionalInteger(ini, kMainWinPos, QStringLiteral("Left"));
  const std::optional<int32_t> top = ReadOptionalInteger(ini, kMainWinPos, QStringLiteral("Top"));
  const int width = ini.ReadInteger(kMainWinPos, QStringLiteral("Width"), kMinStoredSize);
  const int height = ini.ReadInteger(kMainWinPos, QStringLiteral("Height"), kMinStoredSize);
  QList<QRect> screens;
  for (const QScreen* s : QGuiApplication::screens()) screens << s->availableGeometry();
  const TWindowPlacement placement = StoredWindowPlacement(left, top, width, height, screens);
  if (placement.Kind == TWindowPlacement::Maximised) {
    setWindowState(windowState() | Qt::WindowMaximized);
  } else if (placement.Kind == TWindowPlacement::Placed) {
    // move() and pos() both mean the frame's corner, so the place round-trips exactly.
    move(placement.Rect.topLeft());
    resize(placement.Rect.size());
  }

  tmpLine->SetColor(ReadColor(ini, kDefLine, QStringLiteral("Color"), clWhite));
  tmpLine->SetShadowSize(ini.ReadInteger(kDefLine, QStringLiteral("ShadowSize"), 2));
  tmpLine->SetColorShadow(ReadColor(ini, kDefLine, QStringLiteral("ShadowColor"), clSilver));
  ReadPen(ini, kDefLine, tmpLine);

  TFont* formFont = ScrollBox1->HostFont();
  TFont* font = tmpSolid->Font();
  QString fontName = ini.ReadString(kDefSolid, QStringLiteral("FontName"), formFont->Name());
  // A name with control characters in it is damage, and an empty one names no font.
  const auto isControl = [](QChar c) { return c.category() == QChar::Other_Control; };
  if (fontName.isEmpty() || std::any_of(fontName.begin(), fontName.end(), isControl))
    fontName = formFont->Name();
  font->SetName(fontName);
  font->SetSize(ReadIntegerIn(ini, kDefSolid, QStringLiteral("FontSize"), formFont->Size(), 1, kMaxFontSize));
  font->SetStyle(TFontStyles::fromInt(ReadIntegerIn(ini, kDefSolid, QStringLiteral("FontStyle"), fsBold, 0,
                                                    fsBold | fsItalic | fsUnderline | fsStrikeOut)));
  tmpSolid->SetColor(ReadColor(ini, kDefSolid, QStringLiteral("Color"), 0x80FFFF));
  tmpSolid->SetShadowSize(ini.ReadInteger(kDefSolid, QStringLiteral("ShadowSize"), 2));
  tmpSolid->SetColorShadow(ReadColor(ini, kDefSolid, QStringLiteral("ShadowColor"), clSilver));
  ReadPen(ini, kDefSolid, tmpSolid);

  SetColor(ReadColor(ini, kBackground, QStringLiteral("Color"), Color()));
  RecentDocuments.Load(ini);
  FillRecentMenu();

  UseTextDialogPrompt1->setChecked(ini.ReadBool(kSetup, QStringLiteral("TestPrompt"), false));
  UseHitTest1->setChecked(ini.ReadBool(kSetup, QStringLiteral("UseHitTest"), true));
  const bool showGrid = ini.ReadBool(kSetup, QStringLiteral("ShowGrid"), true);
  actGrid->setChecked(showGrid);
  PaintBox1->SetVisible(showGrid);
  SetRecoveryInterval(ReadIntegerIn(ini, kSetup, QStringLiteral("RecoveryInterval"), kDefaultRecoveryInterval,
                                    0, kMaxRecoveryInterval));

  MakerBaseAddress = ReadMakerAddress(ini);
  ReadServiceSettings(ini);
}

void TAppForm::SaveSettings() {
  TIniFile ini(SettingsFileName());

  QRect place(pos(), size());
  // The desktop system reports a maximised window with its frame just outside the screen,
  // and the next start reads such a position as "maximised".
  if (isMaximized()) place = QRect(QPoint(-8, -8), frameGeometry().size() + QSize(16, 16));
  ini.WriteInteger(kMainWinPos, QStringLiteral("Left"), place.left());
  ini.WriteInteger(kMainWinPos, QStringLiteral("Top"), place.top());
  ini.WriteInteger(kMainWinPos, QStringLiteral("Width"), place.width());
  ini.WriteInteger(kMainWinPos, QStringLiteral("Height"), place.height());

  WriteLooks(ini, kDefLine, tmpLine);

  const TFont* font = tmpSolid->Font();
  ini.WriteString(kDefSolid, QStringLiteral("FontName"), font->Name());
  ini.WriteInteger(kDefSolid, QStringLiteral("FontSize"), font->Size());
  ini.WriteInteger(kDefSolid, QStringLiteral("FontStyle"), font->Style().toInt());
  WriteLooks(ini, kDefSolid, tmpSolid);

  ini.WriteInteger(kBackground, QStringLiteral("Color"), Color());
  RecentDocuments.Save(ini);

  ini.WriteBool(kSetup, QStringLiteral("TestPrompt"), UseTextDialogPrompt1->isChecked());
  ini.WriteBool(kSetup, QStringLiteral("UseHitTest"), UseHitTest1->isChecked());
  ini.WriteBool(kSetup, QStringLiteral("ShowGrid"), actGrid->isChecked());
  ini.WriteInteger(kSetup, QStringLiteral("RecoveryInterval"), RecoveryInterval);

  ini.WriteString(kMaker, QStringLiteral("BaseAddress"), MakerBaseAddress);
  WriteServiceSettings(ini);

  QString reason;
  if (!ini.UpdateFile(&reason))
    throw EToolkitError(QStringLiteral("Unable to write to %1: %2")
                            .arg(DisplayFileName(QDir::toNativeSeparators(ini.FileName())), reason));
}

void TAppForm::SaveSettingsAndFreeTemplates() {
  if (SaveSettingsOnExit) {
    // The window is being destroyed: an error must be shown here, it cannot travel further.
    try {
      SaveSettings();
    } catch (const EToolkitError& e) {
      if (ShowSettingsError) ShowSettingsError(e.Message());
    } catch (const std::exception& e) {
      if (ShowSettingsError) ShowSettingsError(QString::fromLocal8Bit(e.what()));
    }
  }
  delete tmpLine;
  tmpLine = nullptr;
  delete tmpSolid;
  tmpSolid = nullptr;
}
