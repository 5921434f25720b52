// The view's zoom: the View menu, Ctrl + wheel, and the zoom in the status bar. The zoom is
// the surface's alone: objects, documents, export, copy and print never see it.
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <iterator>

#include "main.h"

namespace {
// The zoom's steps, in per cent.
constexpr int kZoomSteps[] = {10, 25, 33, 50, 67, 75, 100, 125, 150, 200, 300, 400, 600, 800};
constexpr double kMinZoom = kZoomSteps[0] / 100.0;
constexpr double kMaxZoom = kZoomSteps[std::size(kZoomSteps) - 1] / 100.0;
// One notch of an ordinary mouse wheel.
constexpr int kWheelNotch = 120;

QString ZoomCaption(double zoom) { return QStringLiteral("%1 %").arg(Round(zoom * 100)); }
}  // namespace

void TAppForm::CreateViewMenu() {
  actZoomIn = NewAction("actZoomIn", QStringLiteral("Zoom &In"), QKeySequence(Qt::CTRL | Qt::Key_Plus));
  actZoomIn->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
  actZoomOut = NewAction("actZoomOut", QStringLiteral("Zoom &Out"), QKeySequence(Qt::CTRL | Qt::Key_Minus));
  actZoom100 = NewAction("actZoom100", QStringLiteral("&Actual Size"), QKeySequence(Qt::CTRL | Qt::Key_0));
  actZoomFit =
      NewAction("actZoomFit", QStringLiteral("&Fit Drawing"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_H));
  View1 = new QMenu(QStringLiteral("&View"), this);
  View1->setObjectName(QStringLiteral("View1"));
  View1->addActions({actZoomIn, actZoomOut, actZoom100});
  View1->addSeparator();
  View1->addAction(actZoomFit);
}

void TAppForm::ConnectZoom() {
  ZoomPanel = new QLabel(ZoomCaption(1.0), StatusBar1);
  ZoomPanel->setObjectName(QStringLiteral("ZoomPanel"));
  ZoomPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  StatusBar1->addPermanentWidget(ZoomPanel);
  // From the menu or the keys, the zoom keeps the middle of the view where it is.
  const auto middle = [this] { return ScrollBox1View->viewport()->rect().center(); };
  connect(actZoomIn, &QAction::triggered, this, [this, middle] { ZoomStep(1, middle()); });
  connect(actZoomOut, &QAction::triggered, this, [this, middle] { ZoomStep(-1, middle()); });
  connect(actZoom100, &QAction::triggered, this, [this, middle] { SetViewZoom(1.0, middle()); });
  connect(actZoomFit, &QAction::triggered, this, &TAppForm::ZoomToFit);
}

void TAppForm::SetViewZoom(double zoom, QPoint anchor) {
  zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
  const double old = ScrollBox1->Zoom();
  QScrollBar* h = ScrollBox1View->horizontalScrollBar();
  QScrollBar* v = ScrollBox1View->verticalScrollBar();
  // The drawing point under the anchor, before the zoom changes.
  const double x = (h->value() + anchor.x() + 0.5) / old, y = (v->value() + anchor.y() + 0.5) / old;
  if (zoom != old) {
    ScrollBox1->SetZoom(zoom);
    FitGridLayer();
    // The scroll bars take the new size now, not when the event loop next runs, so that the
    // view can be scrolled to the anchor at once.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    ScrollBox1View->setWidgetResizable(true);
  }
  h->setValue(static_cast<int>(std::floor(x * zoom)) - anchor.x());
  v->setValue(static_cast<int>(std::floor(y * zoom)) - anchor.y());
  ZoomPanel->setText(ZoomCaption(zoom));
}

void TAppForm::ZoomStep(int direction, QPoint anchor) {
  // The zoom may stand between steps (after Fit Drawing): the next step is the first beyond it.
  const int now = Round(ScrollBox1->Zoom() * 100);
  int next = now;
  if (direction > 0) {
    const auto it = std::upper_bound(std::begin(kZoomSteps), std::end(kZoomSteps), now);
    if (it != std::end(kZoomSteps)) next = *it;
  } else {
    const auto it = std::lower_bound(std::begin(kZoomSteps), std::end(kZoomSteps), now);
    if (it != std::begin(kZoomSteps)) next = *std::prev(it);
  }
  if (next != now) SetViewZoom(next / 100.0, anchor);
}

void TAppForm::ZoomToFit() {
  ScrollBox1->LayOutControls();
  const QSize extent = ScrollBox1->ControlsExtent();
  // The whole viewport, as it is without scroll bars: at the fitting zoom it needs none.
  const QSize room = ScrollBox1View->maximumViewportSize();
  double zoom = 1.0;
  if (extent.width() > 0 && extent.height() > 0 && !room.isEmpty()) {
    zoom = std::min(static_cast<double>(room.width()) / extent.width(),
                    static_cast<double>(room.height()) / extent.height());
    // Whole per mille, rounded down, so that the scaled extent never comes out a pixel too wide.
    zoom = std::floor(zoom * 1000) / 1000;
  }
  SetViewZoom(zoom, QPoint(0, 0));
  ScrollBox1View->horizontalScrollBar()->setValue(0);
  ScrollBox1View->verticalScrollBar()->setValue(0);
}

void TAppForm::ResetZoom() {
  fWheelZoomDelta = 0;
  SetViewZoom(1.0, QPoint(0, 0));
}

bool TAppForm::ZoomEventFilter(QObject* watched, QEvent* e) {
  if (e->type() != QEvent::Wheel || !ScrollBox1View) return false;
  if (watched != ScrollBox1 && watched != ScrollBox1View->viewport()) return false;
  auto* wheel = static_cast<QWheelEvent*>(e);
  if (!(wheel->modifiers() & Qt::ControlModifier)) return false;
  // Fine-grained wheels and touch pads send fractions of a notch: a step per whole notch.
  fWheelZoomDelta += wheel->angleDelta().y();
  const QPoint anchor = ScrollBox1View->viewport()->mapFromGlobal(wheel->globalPosition().toPoint());
  while (std::abs(fWheelZoomDelta) >= kWheelNotch) {
    const int direction = fWheelZoomDelta > 0 ? 1 : -1;
    fWheelZoomDelta -= direction * kWheelNotch;
    ZoomStep(direction, anchor);
  }
  return true;
}
