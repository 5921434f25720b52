// Where the settings live: beside the program when its folder is writable, otherwise
// in the user's configuration folder.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>

#include "appfolders.h"
#include "filenames.h"
#include "main.h"

namespace {
QString WithSlash(const QString& folder) { return folder.endsWith(u'/') ? folder : folder + u'/'; }

// Makes the folder and those above it that are missing, by the name's own bytes.
void MakeFolders(const QString& folder) {
  const QByteArray path = EncodeFileName(folder);
  for (qsizetype slash = path.indexOf('/', 1); slash != -1; slash = path.indexOf('/', slash + 1))
    ::mkdir(path.left(slash).constData(), 0777);
  ::mkdir(path.constData(), 0777);
}
}  // namespace

bool IsFolderWritable(const QString& folder) {
  // A folder without a single write permission was made read-only on purpose; the superuser,
  // whom permissions do not stop, leaves it alone too.
  struct stat st {};
  if (::stat(EncodeFileName(folder).constData(), &st) != 0 ||
      (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
    return false;
  const QByteArray path = EncodeFileName(WithSlash(folder) + QStringLiteral("chk.tmp"));
  // Exclusive creation: a file of that name already there means "not writable", so a
  // stale probe file sends the settings elsewhere rather than being overwritten.
  const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  // The probe is removed at once, so it cannot be left behind.
  ::unlink(path.constData());
  ::close(fd);
  return true;
}

QString UserConfigHome() {
  // Relative paths in XDG_CONFIG_HOME are ignored, as the XDG base-directory rules say.
  const QString xdg = DecodeFileName(qgetenv("XDG_CONFIG_HOME"));
  if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg)) return xdg;
  const QByteArray home = qgetenv("HOME");
  return (home.isEmpty() ? QDir::homePath() : QDir::cleanPath(DecodeFileName(home))) +
         QStringLiteral("/.config");
}

QString ChooseSettingsFolder(const QString& programFolder, const QString& configHome, const QString& company,
                             const QString& product) {
  // An installed program never writes beside itself, whoever runs it: its folder is the
  // system's (/usr/bin), and root could write there.
  if (!IsInstalledLayout(programFolder) && IsFolderWritable(programFolder)) return WithSlash(programFolder);
  const QString folder = WithSlash(configHome) + company + u'/' + product;
  // A fresh account may not have its configuration folder yet, so it is made too.
  // Failing here is not fatal: writing the settings reports it later.
  MakeFolders(folder);
  return folder + u'/';
}
