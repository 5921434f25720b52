// The scale documents the benchmarks share: half of the objects labelled boxes on a grid, the
// other half straight lines glued to neighbouring boxes (to the right, then downwards).
#pragma once
#include <QList>
#include <QString>
#include <cstdio>
#include <vector>

#include "Glyphon2.h"

struct TGridShape {
  int Columns, BoxWidth, BoxHeight, StepX, StepY;
};
constexpr TGridShape kLabelledBoxes{71, 100, 50, 160, 100};
constexpr TGridShape kSmallBoxes{224, 40, 20, 64, 40};

// count objects: count / 2 boxes in rows of shape.Columns, and lines joining each box to its right
// neighbour, then boxes to the one below, until the other half is made.
inline QList<TDrawObject*> BuildGluedGrid(QObject* owner, TControlHost* host, int count,
                                          const TGridShape& shape) {
  const int boxCount = count / 2;
  std::vector<TRectangle*> boxes;
  boxes.reserve(size_t(boxCount));
  for (int i = 0; i < boxCount; ++i) {
    auto* box = new TRectangle(owner);
    box->SetParent(host);
    box->SetBounds(20 + (i % shape.Columns) * shape.StepX, 20 + (i / shape.Columns) * shape.StepY,
                   shape.BoxWidth, shape.BoxHeight);
    box->Strings()->SetList({QStringLiteral("Box %1").arg(i + 1)});
    boxes.push_back(box);
  }
  int lines = 0;
  auto glue = [&](int from, int to) {
    auto* line = new TLine(owner);
    line->SetParent(host);
    line->SetArrow2(true);
    line->SetConnection1(boxes[size_t(from)]);
    line->SetConnection2(boxes[size_t(to)]);
    ++lines;
  };
  for (int i = 0; i + 1 < boxCount && lines < count - boxCount; ++i)
    if ((i + 1) % shape.Columns != 0) glue(i, i + 1);
  for (int i = 0; i + shape.Columns < boxCount && lines < count - boxCount; ++i) glue(i, i + shape.Columns);
  return DrawObjectsOf(host);
}

inline bool WriteGluedGrid(const QString& path, int count, const TGridShape& shape) {
  QObject owner;
  TControlHost host;
  QString error;
  if (SaveDocumentFile(path, BuildGluedGrid(&owner, &host, count, shape), &error)) return true;
  std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
  return false;
}
