#include "atomicfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QRandomGenerator>
#include <cerrno>
#include <climits>
#include <cstring>

#include "filenames.h"

namespace {

QString SystemReason(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

// A symbolic link at path is followed to the file it names, so that replacing the file keeps
// the link (as editors do). A loop of links ends the search where it stands.
QByteArray ResolveLinks(QByteArray path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char target[PATH_MAX];
    const ssize_t n = ::readlink(path.constData(), target, sizeof target);
    if (n <= 0 || n >= static_cast<ssize_t>(sizeof target)) return path;
    QByteArray next(target, n);
    if (!next.startsWith('/')) next.prepend(path.left(path.lastIndexOf('/') + 1));
    path = next;
  }
  return path;
}

// Writes go straight to the temporary's descriptor through a buffer of our own, and the first
// failure is kept with the system's reason: writers such as the SVG and PDF generators ignore
// the results of their writes, so the failure has to be remembered here and reported after.
class TCheckedFileDevice : public QIODevice {
 public:
  explicit TCheckedFileDevice(int fd) : fFd(fd) {
    fBuffer.reserve(kBufferSize);
    open(QIODevice::WriteOnly);
  }
  bool isSequential() const override { return true; }
  bool Failed() const { return fFailed; }
  const QString& Reason() const { return fReason; }
  void Fail(const QString& reason) {
    if (fFailed) return;
    fFailed = true;
    fReason = reason;
  }

  // Empties the buffer into the file; false once anything failed.
  bool Drain() {
    if (!fFailed && !fBuffer.isEmpty()) WriteAll(fBuffer.constData(), fBuffer.size());
    fBuffer.clear();
    return !fFailed;
  }

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* data, qint64 len) override {
    if (fFailed) return -1;
    if (fBuffer.size() + len > kBufferSize) {
      if (!Drain()) return -1;
      if (len >= kBufferSize) return WriteAll(data, len) ? len : -1;
    }
    fBuffer.append(data, len);
    return len;
  }

 private:
  static constexpr qsizetype kBufferSize = 256 * 1024;

  // A short write is followed by another for the rest: the second one reports why the first
  // stopped (EFBIG past a size limit, ENOSPC on a full disk).
  bool WriteAll(const char* data, qint64 len) {
    while (len > 0) {
      const ssize_t n = ::write(fFd, data, static_cast<size_t>(len));
      if (n < 0) {
        if (errno == EINTR) continue;
        Fail(SystemReason(errno));
        return false;
      }
      if (n == 0) {
        Fail(SystemReason(EIO));
        return false;
      }
      data += n;
      len -= n;
    }
    return true;
  }

  int fFd;
  QByteArray fBuffer;
  bool fFailed = false;
  QString fReason;
};

// An existing file is replaced only when it is a regular file the user may write: replacing a
// write-protected file would lift its protection, and replacing a pipe or a device node would
// turn it into a plain file. Empty when the file may be replaced.
QString RefusalToReplace(const QByteArray& target, const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return SystemReason(EISDIR);
  if (!S_ISREG(st.st_mode)) return QStringLiteral("it is not a regular file");
  if (::faccessat(AT_FDCWD, target.constData(), W_OK, AT_EACCESS) != 0) return SystemReason(errno);
  // The superuser passes the check above whatever the mode. A file without a single write
  // permission was protected on purpose, so it is refused to everyone alike.
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return SystemReason(EACCES);
  return QString();
}

bool Fail(QString* reason, const QString& why) {
  if (reason) *reason = why;
  return false;
}

// Creates a new file beside target that only this call uses; -1 with errno set on failure.
int CreateTemporary(const QByteArray& target, QByteArray* tempPath) {
  const qsizetype slash = target.lastIndexOf('/');
  const QByteArray folder = target.left(slash + 1);
  // Keep the temporary's name within the system's limit for one name.
  const QByteArray base = target.mid(slash + 1).left(200);
  for (int attempt = 0; attempt < 100; ++attempt) {
    *tempPath = folder + '.' + base + '.' +
                QByteArray::number(QRandomGenerator::global()->generate64() & 0xFFFFFFFFFFull, 36);
    // 0666 less the user's umask, as for any new file; an existing file's mode is copied later.
    const int fd = ::open(tempPath->constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

}  // namespace

bool WriteFileAtomically(const QString& path, const std::function<bool(QIODevice& out, QString* why)>& write,
                         QString* reason) {
  const QByteArray nativePath = EncodeFileName(path);
  if (nativePath.isEmpty()) return Fail(reason, SystemReason(ENOENT));
  const QByteArray target = ResolveLinks(nativePath);
  struct stat old {};
  const bool replacing = ::stat(target.constData(), &old) == 0;
  if (replacing) {
    const QString refusal = RefusalToReplace(target, old);
    if (!refusal.isEmpty()) return Fail(reason, refusal);
  }

  QByteArray tempPath;
  const int fd = CreateTemporary(target, &tempPath);
  if (fd < 0) return Fail(reason, SystemReason(errno));
  if (replacing) ::fchmod(fd, old.st_mode & 07777);

  QString why;
  {
    TCheckedFileDevice out(fd);
    bool wrote = false;
    QString contentWhy;
    try {
      wrote = write(out, &contentWhy);
    } catch (...) {
      out.close();
      ::close(fd);
      ::unlink(tempPath.constData());
      throw;
    }
    // The first failure is the one reported: a device that failed before the content gave up
    // keeps its own reason.
    if (!wrote && !out.Failed())
      out.Fail(contentWhy.isEmpty() ? QStringLiteral("the content could not be produced") : contentWhy);
    out.Drain();
    // Delayed write errors (a full disk, a quota) show up only here: the data must be on the
    // disk before the rename makes it the file.
    if (!out.Failed() && ::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) out.Fail(SystemReason(errno));
    if (out.Failed()) why = out.Reason();
    out.close();
  }
  if (::close(fd) != 0 && errno != EINTR && why.isEmpty()) why = SystemReason(errno);
  if (why.isEmpty() && ::rename(tempPath.constData(), target.constData()) != 0) why = SystemReason(errno);
  if (!why.isEmpty()) {
    ::unlink(tempPath.constData());
    return Fail(reason, why);
  }
  // Make the rename itself durable; a folder that cannot be synced changes nothing above.
  const QByteArray folder = target.left(target.lastIndexOf('/') + 1);
  const int dirFd = ::open(folder.isEmpty() ? "." : folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return true;
}

bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* reason) {
  return WriteFileAtomically(
      path, [&](QIODevice& out, QString*) { return out.write(bytes) == bytes.size(); }, reason);
}
