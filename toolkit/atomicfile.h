// Replacing a file as a whole: every output of the program (documents, exported pictures,
// settings) goes through here, so a full disk, a size limit or a crash part-way never leaves a
// cut-off file in place of the old one, and a failure is never reported as success.
#pragma once
#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <functional>

// Calls write with a device that fills a temporary file beside path; the temporary is renamed
// over path only when write returned true and every write, the final flush to disk and the
// rename succeeded. write returns false with its own reason in *why when it cannot produce the
// content. On failure returns false, leaves any previous file at path as it was, and puts the
// first reason in *reason (the system's own words where it gave one, e.g. "No space left on
// device"; reason may be null). An existing file keeps its permissions; a symbolic link at path
// is followed, so the file it points to is replaced and the link stays. An existing file that is
// not a regular file, or that the user may not write, is refused and left alone. path is
// handed to the system through EncodeFileName.
bool WriteFileAtomically(const QString& path, const std::function<bool(QIODevice& out, QString* why)>& write,
                         QString* reason);

// The same for bytes already in memory.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* reason);
