// Repaints while a solid with many lines is dragged: one paint per step, however many lines
// refit their bounds during it, and every area a line left or entered is painted.
#include <QEvent>
#include <QPaintEvent>
#include <QTest>
#include <cmath>
#include <numbers>

#include "lines.h"
#include "surface_fixture.h"

namespace {

// Counts the paint events the surface receives and the repaints queued from inside a paint.
class TPaintCounter : public QObject {
 public:
  int paints = 0, queuedFromPaint = 0;
  QRegion painted;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) {
      ++paints;
      painted += static_cast<QPaintEvent*>(e)->region();
    }
    if (e->type() == QEvent::UpdateLater) ++queuedFromPaint;
    return false;
  }
};

class RepaintTest : public SurfaceTest {
 protected:
  RepaintTest() {
    hub = AddBox(350, 250);
    for (int i = 0; i < 40; ++i) {
      const double a = 2 * std::numbers::pi * i / 40;
      auto* l = new TLine(&owner);
      lines.push_back(l);
      l->SetParent(&host);
      l->MoveBtnTo(1, Screen(TPoint(400 + static_cast<int>(220 * std::cos(a)), 300 + static_cast<int>(220 * std::sin(a)))));
      l->SetConnection1(hub);
    }
    Settle();
    host.installEventFilter(&counter);
  }
  // Lets every queued repaint happen.
  void Settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }
  // Every line's bounds, on the surface.
  std::vector<QRect> LineAreas() const {
    std::vector<QRect> areas;
    for (const TLine* l : lines) areas.push_back(l->BoundsRect().toQRect());
    return areas;
  }
  // Whether the paints since `counter.painted` was cleared covered every area given.
  ::testing::AssertionResult Covered(const std::vector<QRect>& areas) const {
    for (const QRect& r : areas)
      if (!(QRegion(r) - counter.painted).isEmpty())
        return ::testing::AssertionFailure() << "area " << r.x() << "," << r.y() << " " << r.width() << "x"
                                             << r.height() << " was not repainted";
    return ::testing::AssertionSuccess();
  }
  TTestBox* hub = nullptr;
  std::vector<TLine*> lines;
  TPaintCounter counter;
};

TEST_F(RepaintTest, EachDragStepPaintsOnceAndQueuesNothingFromThePaint) {
  const TPoint grip(400, 300);
  Click(grip);  // selects the solid; the next press moves it
  Press(grip);
  Settle();
  for (int step = 1; step <= 5; ++step) {
    counter.paints = counter.queuedFromPaint = 0;
    counter.painted = QRegion();
    const std::vector<QRect> before = LineAreas();
    MoveTo(TPoint(grip.X + 3 * step, grip.Y + step));
    Settle();
    EXPECT_EQ(counter.paints, 1) << "step " << step;
    EXPECT_EQ(counter.queuedFromPaint, 0) << "step " << step;
    EXPECT_TRUE(Covered(before)) << "step " << step;
    EXPECT_TRUE(Covered(LineAreas())) << "step " << step;
    EXPECT_NE(LineAreas(), before) << "the lines followed the solid";
  }
  Release(TPoint(grip.X + 15, grip.Y + 5));
  // The lines followed the solid.
  EXPECT_EQ(hub->Left(), 365);
}

TEST_F(RepaintTest, ASolidMovedByItsPropertiesRepaintsWhereItsLinesWereAndGo) {
  // A far move: the lines' new boxes overlap their old ones only in part.
  for (const int dx : {40, -200}) {
    counter.painted = QRegion();
    const std::vector<QRect> before = LineAreas();
    hub->SetLeft(hub->Left() + dx);
    Settle();
    EXPECT_TRUE(Covered(before)) << "move " << dx;
    EXPECT_TRUE(Covered(LineAreas())) << "move " << dx;
  }
}

TEST_F(RepaintTest, AnObjectRedrawingItsImageInAPaintQueuesNoOtherPaint) {
  // The solid keeps an image of itself; a new colour makes it stale and the next paint redraws it.
  for (const TColor colour : {clRed, clBlue}) {
    counter.paints = counter.queuedFromPaint = 0;
    counter.painted = QRegion();
    hub->SetColor(colour);
    Settle();
    EXPECT_EQ(counter.paints, 1);
    EXPECT_EQ(counter.queuedFromPaint, 0);
    EXPECT_TRUE((QRegion(hub->BoundsRect().toQRect()) - counter.painted).isEmpty());
    EXPECT_FALSE(hub->IsUpdateNeeded()) << "the image was redrawn";
  }
}

}  // namespace
