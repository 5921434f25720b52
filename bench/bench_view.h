// A drawing surface the size of a full-HD view, painted the way the window paints itself.
#pragma once
#include <QImage>
#include <QObject>
#include <QPainter>

#include "controls.h"

struct TBenchView {
  static constexpr int kViewW = 1920, kViewH = 1080;
  QObject owner;
  TControlHost host;
  QImage view{kViewW, kViewH, QImage::Format_ARGB32_Premultiplied};
  TBenchView() {
    host.resize(kViewW, kViewH);
    host.move(0, 0);
    host.show();
  }
  // The whole view painted.
  void Repaint() {
    QPainter p(&view);
    host.render(&p);
  }
};
