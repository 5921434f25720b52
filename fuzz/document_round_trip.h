// What the document fuzzer does with one input, shared with the benchmark that measures it:
// the reader on arbitrary bytes, as a file or a paste would give them. Whatever loads is laid
// out and drawn into a small picture, as an export or the first paint would, and written; the
// written text is read and written again and must come out the same, so both crashes and
// documents that drift on every save are found.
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

#include "component.h"
#include "controls.h"
#include "docfile.h"
#include "drawobject.h"
#include "graphics.h"
#include "layout.h"
#include "proptext.h"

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
// a paste is. Returns the objects read; none when it was refused whole as too large.
template <class Document>
QList<TDrawObject*> Read(const Document& doc, QObject* owner) {
  try {
    if constexpr (std::is_same_v<Document, QString>)
      LoadObjectsFromText(doc, owner, Surface(), nullptr);
    else
      LoadObjectsFromStrings(doc, owner, Surface(), nullptr);
  } catch (const EToolkitError&) {
    // Nothing may stay behind.
    if (Surface()->ControlCount() != 0) std::abort();
    return {};
  }
  return DrawObjectsOf(Surface());
}

// The first half: the text read as a file, laid out and drawn, and written as lines, as a
// copy writes them.
inline QStringList FirstPass(const QString& text) {
  QObject owner;
  const QList<TDrawObject*> objects = Read(text, &owner);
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

[[noreturn]] inline void ReportDrift(const QStringList& first, const QStringList& second) {
  const qsizetype n = std::min(first.size(), second.size());
  qsizetype i = 0;
  while (i < n && first.at(i) == second.at(i)) ++i;
  std::fprintf(stderr, "The second write differs from the first at line %lld:\n  first:  %s\n  second: %s\n",
               static_cast<long long>(i + 1), i < first.size() ? qPrintable(first.at(i)) : "(end)",
               i < second.size() ? qPrintable(second.at(i)) : "(end)");
  std::fprintf(stderr, "--- first write ---\n%s\n--- second write ---\n%s\n", qPrintable(first.join(u'\n')),
               qPrintable(second.join(u'\n')));
  std::abort();
}

// The whole check on one input; aborts, with the two writes on standard error, on drift.
inline void Check(QByteArrayView data) {
  const QStringList first = FirstPass(DecodeDocumentText(data));
  // What the program writes it must read again, and writing that must give the same text:
  // through the other reader and the other writer, which must agree with the first two.
  const QString second = SecondPass(first);
  if (!SameText(first, second)) ReportDrift(first, SplitDocumentLines(second));
}

}  // namespace document_round_trip
