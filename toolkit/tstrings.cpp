/*
 * Converts between the list of lines and one text: Text ends every line with a newline, and
 * SetText splits on any kind of line break.
 */
#include "tstrings.h"

QString TStrings::Text() const {
  QString out;
  for (const QString& s : fList) {
    out += s;
    out += QLatin1Char('\n');
  }
  return out;
}

void TStrings::SetText(const QString& text) {
  QString t = text;
  // "\r\n" is replaced first so that it counts as one break, not two.
  t.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
  QStringList lines = t.split(QLatin1Char('\n'));
  // Drops the empty piece after a final newline, so text that Text made reads back as the same
  // lines.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  SetList(lines);
}
