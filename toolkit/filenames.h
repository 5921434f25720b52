// File names between the system's bytes and QString. The system's names are bytes, usually
// UTF-8 but not always (a Latin-1 name copied from an old disk). Qt's own conversion turns the
// bytes that are not UTF-8 into replacement characters, so such a file could be named but never
// opened again. These functions keep every byte: valid UTF-8 is decoded as such, and each byte
// that is not becomes a lone surrogate U+DC80..U+DCFF, which no decoded text can hold, so the
// QString encodes back to the very same bytes. Every open, stat and rename of documents and of
// the settings file goes through EncodeFileName.
#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// The system's bytes as a QString that EncodeFileName turns back into the same bytes.
QString DecodeFileName(QByteArrayView bytes);

// The bytes to hand to the system for a name: UTF-8, with each lone surrogate U+DC80..U+DCFF
// made back into the byte it stands for.
QByteArray EncodeFileName(QStringView name);

// The name as people are shown it (captions, messages): each byte that is not UTF-8 as the
// replacement character U+FFFD.
QString DisplayFileName(QStringView name);

// A name from the command line as an absolute, clean path, taken relative to the current folder,
// without losing bytes that are not UTF-8.
QString FileNameFromArgument(QByteArrayView argument);
