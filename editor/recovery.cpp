/*
 * Builds, parses and finds recovery-copy files, and writes this instance's copy on a thread of its
 * own. A copy is four header lines (magic, Pid, Document, Length), the UTF-8 text and an
 * end-marker line. ParseRecoveryFile accepts a file only when the bytes after the header are
 * exactly Length plus that tail. OrphanedRecoveryCopies keeps only the copies whose writing
 * process has ended. TRecoveryWriter shares fPending, fRemovePending, fBusy and fStop with its
 * thread under fMutex: callers set them and signal fWake, Run does the work without holding the
 * lock, then signals fIdle for Flush.
 */
#include "recovery.h"

#include <signal.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>
#include <cerrno>
#include <limits>

#include "atomicfile.h"

namespace {
const QByteArray kMagic = "Vellumo recovery copy 1";
const QByteArray kEndMarker = "[end of Vellumo recovery copy]";
// Larger files are no copies of ours (documents are refused beyond 256 MiB anyway).
constexpr qint64 kMaxRecoveryFileSize = qint64(512) << 20;

QString WithSlash(const QString& folder) { return folder.endsWith(u'/') ? folder : folder + u'/'; }

// "Key=value" of a header line, or nothing.
std::optional<QByteArray> HeaderValue(QByteArrayView line, QByteArrayView key) {
  // The size check keeps line[key.size()] in range. With key "Pid", "Pid=42" gives "42", while
  // "Pidx=1" and a bare "Pid" give nothing. "Document=" gives an empty value, which stands for an
  // untitled document.
  if (!line.startsWith(key) || line.size() <= key.size() || line[key.size()] != '=') return std::nullopt;
  return line.sliced(key.size() + 1).toByteArray();
}
}  // namespace

QString UserStateHome() {
  const QString xdg = qEnvironmentVariable("XDG_STATE_HOME");
  // A relative value is ignored and the home folder is used instead.
  if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg)) return xdg;
  return QDir::homePath() + QStringLiteral("/.local/state");
}

QString RecoveryFolder(const QString& stateHome, const QString& company, const QString& product) {
  return WithSlash(stateHome) + company + u'/' + product + QStringLiteral("/recovery/");
}

QString RecoveryFileName(const QString& folder, qint64 pid) {
  return WithSlash(folder) + QStringLiteral("instance-%1.recovery").arg(pid);
}

QString RecoveryText(const QStringList& lines) {
  qsizetype size = 0;
  // Each line's length plus 2 for CR LF, so the whole text fits in one allocation.
  for (const QString& line : lines) size += line.size() + 2;
  QString text;
  text.reserve(size);
  for (const QString& line : lines) {
    text += line;
    text += QLatin1String("\r\n");
  }
  return text;
}

QByteArray RecoveryFileContent(qint64 pid, const QString& documentPath, const QString& text) {
  return RecoveryFileContentUtf8(pid, documentPath, text.toUtf8());
}

QByteArray RecoveryFileContentUtf8(qint64 pid, const QString& documentPath, QByteArrayView body) {
  QByteArray out;
  out.reserve(body.size() + 256);
  out += kMagic + "\n";
  out += "Pid=" + QByteArray::number(pid) + "\n";
  out += "Document=" + documentPath.toUtf8() + "\n";
  // Length counts bytes of the encoded body, not characters: "é" counts as 2.
  out += "Length=" + QByteArray::number(body.size()) + "\n";
  out += body;
  out += "\n" + kEndMarker + "\n";
  return out;
}

std::optional<TRecoveryCopy> ParseRecoveryFile(const QByteArray& content) {
  QByteArrayView rest(content);
  auto nextLine = [&rest]() -> std::optional<QByteArrayView> {
    const qsizetype nl = rest.indexOf('\n');
    if (nl < 0) return std::nullopt;
    const QByteArrayView line = rest.first(nl);
    rest = rest.sliced(nl + 1);
    return line;
  };
  // The header lines must be the first four lines, in this order.
  const auto magic = nextLine(), pidLine = nextLine(), docLine = nextLine(), lenLine = nextLine();
  if (!magic || *magic != kMagic || !pidLine || !docLine || !lenLine) return std::nullopt;
  const auto pidText = HeaderValue(*pidLine, "Pid"), doc = HeaderValue(*docLine, "Document"),
             lenText = HeaderValue(*lenLine, "Length");
  if (!pidText || !doc || !lenText) return std::nullopt;
  bool okPid = false, okLen = false;
  const qint64 pid = pidText->toLongLong(&okPid), length = lenText->toLongLong(&okLen);
  if (!okPid || pid <= 0 || !okLen || length < 0) return std::nullopt;
  // The text, then exactly the end marker: anything shorter was cut off, anything else is foreign.
  const QByteArray tail = "\n" + kEndMarker + "\n";
  // With Length=5 and body "hello", rest must be exactly 5 bytes followed by the tail. A file with
  // extra bytes fails this check, and so does a shorter one.
  if (rest.size() != length + tail.size() || rest.sliced(length) != tail) return std::nullopt;
  TRecoveryCopy copy;
  copy.Pid = pid;
  copy.DocumentPath = QString::fromUtf8(*doc);
  // Exactly the text handed over, a leading byte-order mark included.
  QStringDecoder decode(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
  copy.Text = decode(rest.first(length));
  return copy;
}

std::optional<TRecoveryCopy> ReadRecoveryFile(const QString& path) {
  const QFileInfo info(path);
  // The file's size is checked before readAll, so an oversized file is never loaded into memory.
  if (!info.isFile() || info.size() > kMaxRecoveryFileSize) return std::nullopt;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  std::optional<TRecoveryCopy> copy = ParseRecoveryFile(f.readAll());
  if (!copy) return std::nullopt;
  copy->FileName = info.absoluteFilePath();
  copy->Written = info.lastModified();
  return copy;
}

bool IsProcessRunning(qint64 pid) {
  // This range check means the cast cannot wrap the value to some other process id.
  if (pid <= 0 || pid > std::numeric_limits<pid_t>::max()) return false;
  // Signal 0 sends nothing and only tests whether the process exists. EPERM means the process
  // exists but is not ours to signal.
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

QList<TRecoveryCopy> OrphanedRecoveryCopies(const QString& folder) {
  QList<TRecoveryCopy> copies;
  const QFileInfoList files =
      QDir(folder).entryInfoList({QStringLiteral("instance-*.recovery")}, QDir::Files | QDir::NoSymLinks);
  for (const QFileInfo& info : files) {
    std::optional<TRecoveryCopy> copy = ReadRecoveryFile(info.absoluteFilePath());
    // A copy whose writer still runs belongs to that instance; one under another instance's
    // name is not trusted to be what it says.
    if (!copy || IsProcessRunning(copy->Pid) ||
        info.absoluteFilePath() != RecoveryFileName(folder, copy->Pid))
      continue;
    // A copy that passes these checks is taken only when its file name matches the pid written
    // inside it.
    copies.append(std::move(*copy));
  }
  // Newest first by modification time; stable, so copies with equal times keep the directory's
  // order.
  std::stable_sort(copies.begin(), copies.end(),
                   [](const TRecoveryCopy& a, const TRecoveryCopy& b) { return a.Written > b.Written; });
  return copies;
}

// ---- The writer ----

TRecoveryWriter::TRecoveryWriter(const QString& folder, qint64 pid)
    : fFolder(WithSlash(folder)), fFileName(RecoveryFileName(folder, pid)), fPid(pid) {
  // Started in the constructor body, after every member is initialised, because Run reads them at
  // once.
  fThread = std::thread([this] { Run(); });
}

TRecoveryWriter::~TRecoveryWriter() {
  {
    std::lock_guard lock(fMutex);
    fStop = true;
  }
  fWake.notify_all();
  // Run returns only when nothing is left pending, so join waits for the last hand-over to finish.
  fThread.join();
}

void TRecoveryWriter::Write(const QString& documentPath, const QString& text) {
  WriteUtf8(documentPath, text.toUtf8());
}

void TRecoveryWriter::WriteUtf8(const QString& documentPath, QByteArray text) {
  {
    std::lock_guard lock(fMutex);
    // Replaces any copy not yet taken by the thread.
    fPending = TPendingCopy{documentPath, std::move(text)};
    // A newer write cancels a removal that has not yet been taken.
    fRemovePending = false;
  }
  fWake.notify_all();
}

void TRecoveryWriter::Remove() {
  {
    std::lock_guard lock(fMutex);
    // A removal discards any copy not yet taken; a write already in progress still completes
    // first.
    fPending.reset();
    fRemovePending = true;
  }
  fWake.notify_all();
}

void TRecoveryWriter::Flush() {
  std::unique_lock lock(fMutex);
  // fBusy is part of the wait, because a copy the thread has already taken is no longer pending
  // but is not yet on disk.
  fIdle.wait(lock, [this] { return !fBusy && !fPending && !fRemovePending; });
}

QString TRecoveryWriter::LastError() const {
  std::lock_guard lock(fMutex);
  return fLastError;
}

void TRecoveryWriter::Run() {
  std::unique_lock lock(fMutex);
  for (;;) {
    fWake.wait(lock, [this] { return fStop || fPending || fRemovePending; });
    // Work handed over before the end is still done: the last copy, or its removal, must land.
    if (!fPending && !fRemovePending) return;
    std::optional<TPendingCopy> copy = std::move(fPending);
    // Moving out of the optional leaves it holding a moved-from value, so it is reset explicitly.
    fPending.reset();
    const bool remove = fRemovePending;
    fRemovePending = false;
    fBusy = true;
    // The lock is released so that Write and Remove can hand over new work during the slow disk
    // write.
    lock.unlock();
    QString reason;
    if (copy) {
      const QByteArray content = RecoveryFileContentUtf8(fPid, copy->DocumentPath, copy->Text);
      // The text is freed once encoded, before the write.
      copy.reset();
      // Creates the folder and any missing parents each time.
      QDir().mkpath(fFolder);
      if (!WriteFileAtomically(fFileName, content, &reason) && reason.isEmpty())
        reason = QStringLiteral("the copy could not be written");
    } else if (remove) {
      // A failed removal is not reported, and reason stays empty.
      QFile::remove(fFileName);
    }
    lock.lock();
    fBusy = false;
    // Set after every pass, so a successful write or a removal clears an earlier error.
    fLastError = reason;
    fIdle.notify_all();
  }
}
