/*
 * Locates shipped data: a program counts as installed when its installed data folder holds a
 * Languages folder, and each data path follows that choice.
 */
#include "appfolders.h"

#include <QDir>
#include <QFileInfo>

bool IsInstalledLayout(const QString& programFolder) {
  return QFileInfo(programFolder + u'/' + kInstalledDataFolder + QStringLiteral("/Languages")).isDir();
}

QString ProgramDataFolder(const QString& programFolder, const QString& name) {
  const QString base =
      IsInstalledLayout(programFolder) ? programFolder + u'/' + kInstalledDataFolder : programFolder;
  // cleanPath folds away the ../ and drops any trailing slash, so exactly one '/' is appended
  // after it.
  return QDir::cleanPath(base + u'/' + name) + u'/';
}
