/*
 * Shows the colour, font and string-list dialogs, each first handing itself to its class's Runner
 * when one is set, so no modal window opens. Without a runner, each copies its public fields into
 * a Qt dialog, runs it modally and copies the choice back when confirmed. The colour dialog also
 * moves the custom colours in and out through Qt's process-wide custom colour table, and it does
 * so whether or not the user confirmed. Each Execute returns true only when the user confirmed.
 */
#include "dialogs.h"

#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QPlainTextEdit>
#include <QVBoxLayout>

std::function<bool(TColorDialog&, QWidget*)> TColorDialog::Runner;
std::function<bool(TFontDialog&, QWidget*)> TFontDialog::Runner;
std::function<bool(TStringsDialog&, QWidget*)> TStringsDialog::Runner;

namespace {

// Custom colour lines are keyed "ColorA" to "ColorP"; anything else is left alone.
int CustomColorIndex(const QString& key) {
  // The key must be exactly six characters: "Color" in any case, then one character.
  if (key.size() != 6 || !key.startsWith(QLatin1String("Color"), Qt::CaseInsensitive)) return -1;
  // The letter is upper-cased, so "colorb" gives 1. A digit such as "Color1" gives a negative
  // index, and a letter past Qt's slot count gives an index too high; both give -1.
  const int i = key.at(5).toUpper().unicode() - 'A';
  return i >= 0 && i < QColorDialog::customCount() ? i : -1;
}

}  // namespace

bool TColorDialog::Execute(QWidget* parent) {
  if (Runner) return Runner(*this, parent);
  // Lines without "=", with an unknown key, a non-hex value or a value above 0xFFFFFF are skipped.
  // Slots no line names keep whatever they last held in the process.
  for (const QString& line : CustomColors) {
    const int eq = line.indexOf(QLatin1Char('='));
    if (eq < 0) continue;
    const int i = CustomColorIndex(line.left(eq).trimmed());
    bool ok = false;
    const uint bgr = line.mid(eq + 1).trimmed().toUInt(&ok, 16);
    if (i >= 0 && ok && bgr <= 0xFFFFFF) QColorDialog::setCustomColor(i, ToQColor(static_cast<TColor>(bgr)));
  }
  QColorDialog dlg(ToQColor(Color), parent);
  // A desktop's own colour dialog would not show the custom colours handed in.
  dlg.setOption(QColorDialog::DontUseNativeDialog);
  const bool confirmed = dlg.exec() == QDialog::Accepted;
  if (confirmed) Color = FromQColor(dlg.selectedColor());
  // The list is rebuilt from every slot even on cancel, so custom colours edited in a cancelled
  // dialog still come back. Each value is six upper-case hex digits: a slot holding 0xFF gives
  // "ColorA=0000FF".
  CustomColors.clear();
  for (int i = 0; i < QColorDialog::customCount(); ++i)
    CustomColors << QStringLiteral("Color%1=%2")
                        .arg(QChar('A' + i),
                             QString::number(static_cast<uint>(FromQColor(QColorDialog::customColor(i))), 16)
                                 .rightJustified(6, QLatin1Char('0'))
                                 .toUpper());
  return confirmed;
}

bool TFontDialog::Execute(QWidget* parent) {
  if (Runner) return Runner(*this, parent);
  // The size is clamped to at least 1 because QFont ignores point sizes below 1.
  QFont initial(Font.Name());
  initial.setPointSize(qMax(1, Font.Size()));
  initial.setBold(Font.Style() & fsBold);
  initial.setItalic(Font.Style() & fsItalic);
  initial.setUnderline(Font.Style() & fsUnderline);
  initial.setStrikeOut(Font.Style() & fsStrikeOut);
  bool ok = false;
  const QFont chosen = QFontDialog::getFont(&ok, initial, parent);
  // On cancel Font is left exactly as it was.
  if (!ok) return false;
  TFontStyles style;
  if (chosen.bold()) style |= fsBold;
  if (chosen.italic()) style |= fsItalic;
  if (chosen.underline()) style |= fsUnderline;
  if (chosen.strikeOut()) style |= fsStrikeOut;
  Font.SetName(chosen.family());
  // A font described by pixel size reports a point size of -1; the old size is kept then.
  if (chosen.pointSize() > 0) Font.SetSize(chosen.pointSize());
  Font.SetStyle(style);
  return true;
}

bool TStringsDialog::Execute(QWidget* parent) {
  if (Runner) return Runner(*this, parent);
  QDialog dlg(parent);
  dlg.setWindowTitle(QStringLiteral("String List Editor"));
  // The layout, editor and buttons are children of dlg and go with it when the function returns.
  auto* lay = new QVBoxLayout(&dlg);
  auto* edit = new QPlainTextEdit(&dlg);
  edit->setPlainText(Lines.join(QLatin1Char('\n')));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
  lay->addWidget(edit);
  lay->addWidget(buttons);
  dlg.resize(360, 260);
  if (dlg.exec() != QDialog::Accepted) return false;
  // Splitting keeps empty parts, so an emptied editor gives one empty line, not an empty list.
  Lines = edit->toPlainText().split(QLatin1Char('\n'));
  return true;
}
