#include "fonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>

#include "graphics.h"

bool RegisterBundledFonts() {
  static bool done = false;
  static bool haveTahoma = false;
  if (done) return haveTahoma;
  done = true;
  // fontconfig does not look in wine's folder, so without this "Tahoma" would silently
  // become another face and every text metric would change.
  for (const char* path : {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"})
    if (QFile::exists(QString::fromLatin1(path))) QFontDatabase::addApplicationFont(QString::fromLatin1(path));
  haveTahoma = QFontDatabase::families().contains(QStringLiteral("Tahoma"));
  // Widths measured before, or before the system's fonts change, may no longer hold.
  ForgetTextWidths();
  if (qGuiApp) QObject::connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, qGuiApp, [] { ForgetTextWidths(); });
  return haveTahoma;
}
