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
#include "proptext.h"

namespace document_round_trip {

// One surface for the whole run: objects leave it when their owner frees them, and a widget
// made per input would cost far more than reading the document.
inline TControlHost* Surface() {
  static TControlHost* surface = new TControlHost;
  return surface;
}

// Lays the objects out as the first paint does (twice, so lines follow solids refitted first)
// and draws them, shadows and text included, into a small picture at their places relative to
// the drawing's top-left corner. Most of a large drawing falls outside and is clipped.
inline void LayOutAndDraw(const QList<TDrawObject*>& objects, bool draw = true) {
  for (int pass = 0; pass < 2; ++pass)
    for (TDrawObject* o : objects) o->PreparePaint();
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

// Reads the document onto the surface (as a file from its text, as a paste from its lines),
// lays out and draws what loaded, and writes it.
template <class Document>
QStringList ReadDrawWrite(const Document& doc) {
  QObject owner;
  try {
    if constexpr (std::is_same_v<Document, QString>)
      LoadObjectsFromText(doc, &owner, Surface(), nullptr);
    else
      LoadObjectsFromStrings(doc, &owner, Surface(), nullptr);
  } catch (const EToolkitError&) {
    // Refused whole as too large: nothing may stay behind.
    if (Surface()->ControlCount() != 0) std::abort();
    return {};
  }
  const QList<TDrawObject*> objects = DrawObjectsOf(Surface());
  LayOutAndDraw(objects, std::is_same_v<Document, QString>);
  QStringList written;
  SaveObjectsToStrings(objects, written);
  return written;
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

// The whole check on one input; aborts, with the two texts on standard error, on drift.
inline void Check(QByteArrayView data) {
  const QString text = DecodeDocumentText(data);
  const QStringList first = ReadDrawWrite(text);
  // What the program writes it must read again, and writing that must give the same text.
  const QStringList second = ReadDrawWrite(first);
  if (second != first) ReportDrift(first, second);
}

}  // namespace document_round_trip
