#include "fonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>

#include "graphics.h"

bool RegisterBundledFonts() {
  static bool done = false;
  static bool haveTahoma = false;
  if (done) return haveTahoma;
  // The font database needs the graphical application; until there is one, nothing is done.
  if (!qGuiApp) return false;
  done = true;
  // fontconfig does not look in wine's folder, so without this "Tahoma" would silently
  // become another face and every text metric would change.
  //
  // Only the regular face is taken. Wine's "tahomabd.ttf" calls itself bold and has bold
  // advances and bold bitmaps for a few small sizes, but its outlines are the regular ones:
  // every size drawn from outlines (from 13 pixels up on screen, every size in PDF and on
  // paper) came out regular, and being marked bold it is never emboldened. Without it, the
  // font engine emboldens the regular outlines for bold text at every size and on every
  // device (the PDF writer strokes such text as well as filling it), and measuring and
  // drawing use that same synthesized face. Tahoma has no italic face either, so italic is
  // slanted the same way.
  const QString regular = QStringLiteral("/usr/share/wine/fonts/tahoma.ttf");
  if (QFile::exists(regular)) QFontDatabase::addApplicationFont(regular);
  haveTahoma = QFontDatabase::families().contains(QStringLiteral("Tahoma"));
  // Widths measured before, or before the system's fonts change, may no longer hold.
  ForgetTextWidths();
  if (qGuiApp)
    QObject::connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, qGuiApp, [] { ForgetTextWidths(); });
  return haveTahoma;
}
