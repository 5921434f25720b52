// What the document fuzzer does with one input, shared with the benchmark that measures it:
// the reader on arbitrary bytes, as a file or a paste would give them. Whatever loads is laid
// out and drawn into a small picture, as an export or the first paint would, and written; the
// written text is read and written again and must come out the same, so both crashes and
// documents that drift on every save are found. What the writer wrote must also come through
// a read and a write whole: every section that makes an object still makes one, and every
// data block as the writer writes it is written again, so objects or pictures that a read
// drops or empties (for their size, say) are found too.
#pragma once
#include <QApplication>
#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QStringList>
#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <type_traits>
#include <vector>

#include "arcpointpic.h"
#include "component.h"
#include "controls.h"
#include "docfile.h"
#include "drawobject.h"
#include "graphics.h"
#include "layout.h"
#include "proptext.h"
#include "registry.h"

namespace document_round_trip {

// One surface for the whole run: objects leave it when their owner frees them, and a widget
// made per input would cost far more than reading the document.
inline TControlHost* Surface() {
  static TControlHost* surface = new TControlHost;
  return surface;
}

// Lays the objects out as everything that reads geometry does, and draws them, shadows and
// text included, into a small picture at their places relative to the drawing's top-left
// corner. Most of a large drawing falls outside and is clipped. Without `draw`, only laid out.
inline void LayOutAndDraw(const QList<TDrawObject*>& objects, bool draw = true) {
  LayOutObjects(objects);
  if (objects.isEmpty() || !draw) return;
  int left = INT_MAX, top = INT_MAX;
  for (const TDrawObject* o : objects) {
    left = std::min(left, o->Left());
    top = std::min(top, o->Top());
  }
  static QImage image(96, 96, QImage::Format_RGB32);
  image.fill(Qt::white);
  TCanvas canvas(&image);
  canvas.Painter();
  for (TDrawObject* o : objects) {
    canvas.Brush()->SetStyle(bsSolid);
    o->Draw(&canvas, o->Left() - left, o->Top() - top);
  }
  canvas.Release();
}

// Reads the document onto the surface, from its text as a file is read or from its lines as
// a paste is. Returns the objects read; none when it was refused whole as too large, which
// *refused then tells.
template <class Document>
QList<TDrawObject*> Read(const Document& doc, QObject* owner, bool* refused = nullptr) {
  if (refused) *refused = false;
  try {
    if constexpr (std::is_same_v<Document, QString>)
      LoadObjectsFromText(doc, owner, Surface(), nullptr);
    else
      LoadObjectsFromStrings(doc, owner, Surface(), nullptr);
  } catch (const EToolkitError&) {
    // Nothing may stay behind.
    if (Surface()->ControlCount() != 0) std::abort();
    if (refused) *refused = true;
    return {};
  }
  return DrawObjectsOf(Surface());
}

// The first half: the text read as a file, laid out and drawn, and written as lines, as a
// copy writes them.
inline QStringList FirstPass(const QString& text, bool* refused = nullptr) {
  QObject owner;
  const QList<TDrawObject*> objects = Read(text, &owner, refused);
  LayOutAndDraw(objects);
  QStringList written;
  SaveObjectsToStrings(objects, written);
  return written;
}

// The second half: those lines read as a paste, laid out, and written as a save writes a
// file. They are not drawn: they must write what the drawn objects wrote, so drawing them
// again would find nothing new.
inline QString SecondPass(const QStringList& lines) {
  QObject owner;
  const QList<TDrawObject*> objects = Read(lines, &owner);
  LayOutAndDraw(objects, false);
  return SaveObjectsToText(objects);
}

// Whether text is the lines, each ended by CR LF, as a file holds them.
inline bool SameText(const QStringList& lines, QStringView text) {
  qsizetype at = 0;
  for (const QString& line : lines) {
    if (text.size() - at < line.size() + 2 || text.sliced(at, line.size()) != line ||
        text.sliced(at + line.size(), 2) != u"\r\n")
      return false;
    at += line.size() + 2;
  }
  return at == text.size();
}

// A line with every code unit outside printable ASCII as \uXXXX: two lines that differ only in
// a surrogate or a control character print the same through the locale's encoding.
inline QByteArray Escaped(const QString& line) {
  QByteArray out;
  for (const QChar c : line) {
    if (c.unicode() >= 0x20 && c.unicode() < 0x7F && c != u'\\')
      out += char(c.unicode());
    else
      out += QByteArray("\\u") + QByteArray::number(c.unicode(), 16).rightJustified(4, '0');
  }
  return out;
}

[[noreturn]] inline void ReportDrift(const QStringList& first, const QStringList& second) {
  const qsizetype n = std::min(first.size(), second.size());
  qsizetype i = 0;
  while (i < n && first.at(i) == second.at(i)) ++i;
  std::fprintf(stderr, "The second write differs from the first at line %lld:\n  first:  %s\n  second: %s\n",
               static_cast<long long>(i + 1), i < first.size() ? Escaped(first.at(i)).constData() : "(end)",
               i < second.size() ? Escaped(second.at(i)).constData() : "(end)");
  std::fprintf(stderr, "--- first write ---\n%s\n--- second write ---\n%s\n", qPrintable(first.join(u'\n')),
               qPrintable(second.join(u'\n')));
  std::abort();
}

// A document's lines as views of its text or list.
using TLines = std::vector<QStringView>;

inline TLines LinesOf(QStringView text) { return DocumentLineViews(text); }

inline TLines LinesOf(const QStringList& list) { return TLines(list.cbegin(), list.cend()); }

// One section of a document as the reader meets it.
struct TSection {
  qsizetype Line = 0;  // its header's index
  // Its header names a class the reader makes an object of.
  bool MakesObject = false;
  // That class keeps the data a data block holds (the others skip the block).
  bool KeepsData = false;
  // The lines of each of its data blocks, header line and closing line left out.
  std::vector<TLines> DataBlocks;
};

// The sections of a document's lines, found by the reader's rules: a section starts at each
// line that begins with "[", and a data block is the lines of at least 4 characters after a
// "Data" key. Only the blocks of classes that keep data are collected: no such class has a
// block of text lines in which a "Data" key would be text.
inline std::vector<TSection> Sections(const TLines& lines) {
  std::vector<TSection> out;
  for (size_t i = 0; i < lines.size(); ++i) {
    const QStringView line = lines[i];
    if (line.startsWith(u'[')) {
      TSection section;
      section.Line = qsizetype(i);
      const qsizetype colon = line.indexOf(u':');
      const TRegisteredClass* cls = colon < 0 ? nullptr : FindRegisteredClass(line.sliced(1, colon - 1));
      section.MakesObject =
          cls && cls->Meta && cls->Create && cls->Meta->inherits(&TDrawObject::staticMetaObject);
      section.KeepsData = section.MakesObject && cls->Meta->inherits(&TPic::staticMetaObject);
      out.push_back(section);
      continue;
    }
    if (out.empty() || !out.back().KeepsData) continue;
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0) continue;
    // The key as the reader takes it: without spaces and control characters at either end.
    QStringView key = line.first(eq);
    while (!key.isEmpty() && key.front().unicode() <= u' ') key = key.sliced(1);
    while (!key.isEmpty() && key.back().unicode() <= u' ') key.chop(1);
    if (key.compare(QLatin1String("Data"), Qt::CaseInsensitive) != 0) continue;
    TLines block;
    while (i + 1 < lines.size() && lines[i + 1].size() >= 4 && !lines[i + 1].startsWith(u'['))
      block.push_back(lines[++i]);
    out.back().DataBlocks.push_back(std::move(block));
  }
  return out;
}

// Whether a data block's lines are those the writer gives for the bytes they hold.
inline bool AsWritten(const TLines& block) {
  QByteArray packed;
  for (const QStringView line : block) {
    const QByteArray bytes = HexLineToBytes(line);
    if (bytes.isEmpty()) return false;
    packed += bytes;
  }
  QByteArray raw;
  if (packed.isEmpty() || !InflateDataBlock(packed, &raw)) return false;
  const QStringList encoded = EncodeDataBlock(raw);
  return std::equal(encoded.cbegin(), encoded.cend(), block.cbegin(), block.cend(),
                    [](const QString& a, QStringView b) { return a == b; });
}

[[noreturn]] inline void ReportLoss(const char* what, QStringView input, const QStringList& written) {
  std::fprintf(stderr, "Reading and writing lost %s.\n--- input ---\n%s\n--- written ---\n%s\n", what,
               qPrintable(input.toString()), qPrintable(written.join(u'\n')));
  std::abort();
}

// What a document the writer could have written holds must be written again after a read: as
// many objects as its sections make, and each data block as the writer writes it is written
// again, unchanged, in the object read from that section.
inline void CheckKept(QStringView input, const QStringList& written) {
  std::vector<TSection> read;
  for (TSection& s : Sections(LinesOf(input)))
    if (s.MakesObject) read.push_back(std::move(s));
  const std::vector<TSection> wrote = Sections(LinesOf(written));
  if (read.size() != wrote.size()) ReportLoss("objects", input, written);
  for (size_t i = 0; i < read.size(); ++i) {
    // A second block replaces the first, and a block the writer did not write may stand for
    // the same bytes in other lines: only a single block as written must come out the same.
    if (read[i].DataBlocks.size() != 1 || !AsWritten(read[i].DataBlocks.front())) continue;
    if (wrote[i].DataBlocks.size() != 1 || wrote[i].DataBlocks.front() != read[i].DataBlocks.front())
      ReportLoss("a data block", input, written);
  }
}

// The whole check on one input; aborts, with the two writes on standard error, on drift or
// on what a read and a write lost.
inline void Check(QByteArrayView data) {
  const QString text = DecodeDocumentText(data);
  bool refused = false;
  const QStringList first = FirstPass(text, &refused);
  if (!refused) CheckKept(text, first);
  // What the program writes it must read again, and writing that must give the same text:
  // through the other reader and the other writer, which must agree with the first two.
  const QString second = SecondPass(first);
  if (!SameText(first, second)) ReportDrift(first, SplitDocumentLines(second));
}

}  // namespace document_round_trip
