/*
 * Converts between the toolkit's 0x00BBGGRR colour integers and Qt colours, resolving negative
 * system-colour codes through the current application palette.
 */
#include "types.h"
#include <QApplication>
#include <QGuiApplication>
#include <QPalette>

TColor FromQColor(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }

TColor ColorToRGB(TColor c) {
  // Non-negative values are plain RGB; the mask drops high bits, so clNone 0x1FFFFFFF becomes
  // 0xFFFFFF.
  if (c >= 0) return c & 0xFFFFFF;
  if ((c & clSystemColor) != clSystemColor) return c & 0xFFFFFF;
  // Without an application instance, a default-constructed palette is used.
  QPalette pal = QGuiApplication::instance() ? QGuiApplication::palette() : QPalette();
  switch (c & 0xFF) {
    case 1: return FromQColor(pal.color(QPalette::Window));
    case 5: return FromQColor(pal.color(QPalette::Base));
    case 8: return FromQColor(pal.color(QPalette::WindowText));
    case 13: return FromQColor(pal.color(QPalette::Highlight));
    case 15: return FromQColor(pal.color(QPalette::Button));
    case 16: return FromQColor(pal.color(QPalette::Dark));
    case 18: return FromQColor(pal.color(QPalette::ButtonText));
    case 20: return FromQColor(pal.color(QPalette::Light));
    // Unlisted indices, such as clScrollBar's 0, fall back to the window colour.
    default: return FromQColor(pal.color(QPalette::Window));
  }
}

QColor ToQColor(TColor c) {
  TColor rgb = ColorToRGB(c);
  return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}
