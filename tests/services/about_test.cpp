// The about window: its falling letters, links, the sliding card and moving it by dragging.
#include "about.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

class About : public ::testing::Test {
 protected:
  void SetUp() override {
    box = new TAboutBox({"Vellumo", "1.1", QUrl("http://www.quorvane.test/")});
    box->OpenUrl = [this](const QUrl& url) {
      opened.push_back(url);
      return true;
    };
    box->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
  }
  void TearDown() override { delete box; }

  // A window just made, before its first tick, whose ticks the test runs itself with the
  // given drops.
  void OnlyDrops(std::vector<TDrop> drops) {
    delete box;
    box = new TAboutBox({"Vellumo", "1.1", QUrl("https://www.quorvane.test/")});
    box->tmTimer->stop();
    box->Drops() = std::move(drops);
  }
  QRgb CellPixelMax(int column, int row) {
    // The brightest pixel of a cell: a letter leaves at least one pixel in its colour.
    QRgb best = 0;
    int bestSum = -1;
    for (int y = row * 12; y < row * 12 + 12; ++y)
      for (int x = column * 8; x < column * 8 + 8; ++x) {
        const QRgb p = box->Canvas().pixel(x, y);
        if (qRed(p) + qGreen(p) + qBlue(p) > bestSum) {
          bestSum = qRed(p) + qGreen(p) + qBlue(p);
          best = p;
        }
      }
    return best;
  }

  QPointer<TAboutBox> box;
  std::vector<QUrl> opened;
};

}  // namespace

TEST_F(About, WindowOf446PixelsSeedsTwoDropsInEachOf55Columns) {
  EXPECT_EQ(box->windowTitle(), "About Vellumo");
  // A window just made, before its first tick.
  delete box;
  box = new TAboutBox({"Vellumo", "1.1", QUrl("https://www.quorvane.test/")});
  ASSERT_EQ(box->width(), 446);
  EXPECT_EQ(box->MatrixWidth(), 55);
  EXPECT_EQ(box->MatrixHeight(), 374 / 12);
  ASSERT_EQ(box->Drops().size(), 110u);
  std::vector<int> perColumn(55);
  for (size_t i = 0; i < box->Drops().size(); ++i) {
    const TDrop& d = box->Drops()[i];
    EXPECT_EQ(d.Column, int(i % 55));
    ++perColumn[d.Column];
    EXPECT_TRUE(d.Head >= 0 && d.Head < box->MatrixHeight()) << d.Head;
    EXPECT_TRUE(d.Speed >= 1 && d.Speed <= 3) << d.Speed;
    EXPECT_TRUE(d.Intensity >= 0 && d.Intensity <= 99) << d.Intensity;
  }
  for (int n : perColumn) EXPECT_EQ(n, 2);
  EXPECT_TRUE(box->tmTimer->isActive());
  EXPECT_EQ(box->tmTimer->interval(), TAboutBox::kTickMs);
}

TEST_F(About, DropColoursFollowTheIntensity) {
  struct TCase {
    int Intensity;
    QColor Bright, Dim;
  };
  const TCase cases[] = {{0, QColor(0, 0, 0), QColor(0, 0, 0)},
                         {99, QColor(148, 252, 98), QColor(49, 84, 32)},
                         {50, QColor(74, 127, 49), QColor(24, 42, 16)}};
  for (const TCase& c : cases) {
    QColor bright, dim;
    TAboutBox::DropColors(c.Intensity, bright, dim);
    EXPECT_EQ(bright, c.Bright) << c.Intensity;
    EXPECT_EQ(dim, c.Dim) << c.Intensity;
  }
}

TEST_F(About, SlowDropMovesOnEveryThirdTickAndWrapsAtTheBottom) {
  const int bottom = box->MatrixHeight() + 1;
  OnlyDrops({{3, 5, 3, 50}, {4, bottom, 1, 20}});
  std::vector<int> heads;
  for (int tick = 0; tick < 7; ++tick) {
    box->tmTimerTimer();
    heads.push_back(box->Drops()[0].Head);
  }
  // Moves on ticks 0, 3 and 6 and stays in place between.
  EXPECT_EQ(heads, (std::vector<int>{6, 6, 6, 7, 7, 7, 8}));
  EXPECT_EQ(box->TickCount(), 7);
  // The fast one went past the last row on the first tick and started again at the top
  // with a new speed and intensity.
  OnlyDrops({{4, bottom, 1, 20}});
  box->tmTimerTimer();
  EXPECT_EQ(box->Drops()[0].Head, 0);
  EXPECT_TRUE(box->Drops()[0].Speed >= 1 && box->Drops()[0].Speed <= 3);
}

TEST_F(About, LetterIsDrawnBrightAtTheHeadDimAboveAndTheTailIsErased) {
  // A drop whose head is at row 26 draws there; 40 rows above row 2, wrapped through the
  // window's height, is row 26 again, so the drop at the top erases it.
  const int rows = box->MatrixHeight() + 1;
  const int tailOfTwo = ((2 - 40) % rows + rows) % rows;
  OnlyDrops({{10, tailOfTwo, 1, 99}});
  box->tmTimerTimer();
  EXPECT_EQ(CellPixelMax(10, tailOfTwo), QColor(148, 252, 98).rgb());
  EXPECT_EQ(CellPixelMax(10, tailOfTwo - 1), QColor(49, 84, 32).rgb());

  box->Drops() = {{10, 2, 1, 99}};
  box->tmTimerTimer();
  EXPECT_EQ(CellPixelMax(10, tailOfTwo), QColor(Qt::black).rgb());
  EXPECT_EQ(CellPixelMax(10, 2), QColor(148, 252, 98).rgb());
}

TEST_F(About, AnimationTicksWhileOpenAndEndsWithTheWindow) {
  const qint64 before = box->TickCount();
  QTRY_VERIFY(box->TickCount() > before + 1);
  QPointer<QTimer> timer = box->tmTimer;
  QTest::mouseClick(box->BitBtn1, Qt::LeftButton);  // "OK"
  QTRY_VERIFY(box.isNull());
  EXPECT_TRUE(timer.isNull());
}

TEST_F(About, EscapeOnAButtonClosesTheWindow) {
  box->BitBtn2->setFocus();
  QTest::keyClick(box->BitBtn2, Qt::Key_Escape);
  QTRY_VERIFY(box.isNull());
}

TEST_F(About, LinksOpenTheMakersPagesOverHttps) {
  EXPECT_EQ(box->Label5->text(), "www.quorvane.test");
  QTest::mouseClick(box->Label5, Qt::LeftButton);
  box->Credits1->trigger();
  box->Howtouninstall1->trigger();
  const std::vector<QUrl> expected{
      QUrl("https://www.quorvane.test/"),
      QUrl("https://www.quorvane.test/blog/credits-and-acknowledgements/"),
      QUrl("https://www.quorvane.test/blog/how-to-uninstall-quorvane-software/")};
  EXPECT_EQ(opened, expected);
  EXPECT_EQ(box->Label5->toolTip(), "https://www.quorvane.test/");
  EXPECT_EQ(box->Credits1->text(), "Acknowledgements...");
  EXPECT_EQ(box->Label2->text(), "Vellumo 1.1");
}

TEST_F(About, ClickThatClosedTheInfoMenuDoesNotReopenIt) {
  qint64 now = 1000;
  box->NowMs = [&now] { return now; };
  std::vector<QPoint> openedAt;
  box->ExecPopupMenu = [&](QMenu* menu, const QPoint& at) {
    EXPECT_EQ(menu, box->PopupMenu1);
    openedAt.push_back(at);
    now += 500;  // the menu stays open a while, then a click on Info closes it
  };
  QTest::mouseClick(box->BitBtn2, Qt::LeftButton);
  ASSERT_EQ(openedAt.size(), 1u);
  EXPECT_EQ(openedAt[0], box->BitBtn2->mapToGlobal(QPoint(0, box->BitBtn2->height())));
  now += 40;  // that click reaches the button right after the menu closed
  QTest::mouseClick(box->BitBtn2, Qt::LeftButton);
  EXPECT_EQ(openedAt.size(), 1u);
  now += 40;  // the next click opens it again
  QTest::mouseClick(box->BitBtn2, Qt::LeftButton);
  EXPECT_EQ(openedAt.size(), 2u);
  now += 150;  // and one long after it closed, too
  QTest::mouseClick(box->BitBtn2, Qt::LeftButton);
  EXPECT_EQ(openedAt.size(), 3u);
}

TEST_F(About, CardSlidesAwayFromThePictureAndComesBack) {
  EXPECT_FALSE(box->PanelEgg->isVisible());
  EXPECT_EQ(box->PanelEgg->geometry(), QRect((446 - 324) / 2, (374 - 220) / 2, 324, 220));
  EXPECT_EQ(box->Panel1->pos(), QPoint(48, 42));
  QTest::mouseDClick(box->Image1, Qt::LeftButton);
  EXPECT_TRUE(box->PanelEgg->isVisible());
  EXPECT_TRUE(box->TimerEgg->isActive());
  // While the card slides, neither picture brings it back.
  QTRY_VERIFY(box->Panel1->x() > 60);
  QTest::mouseDClick(box->ImageEgg, Qt::LeftButton);
  EXPECT_TRUE(box->PanelEgg->isVisible());
  EXPECT_GT(box->Panel1->x(), 60);
  QTRY_VERIFY_WITH_TIMEOUT(!box->TimerEgg->isActive(), 10000);
  EXPECT_GT(box->Panel1->x(), box->width());
  EXPECT_EQ(box->Panel1->x() % 5, 48 % 5);  // in steps of five pixels
  QTest::mouseDClick(box->ImageEgg, Qt::LeftButton);
  EXPECT_FALSE(box->PanelEgg->isVisible());
  EXPECT_EQ(box->Panel1->pos(), QPoint(48, 42));
}

TEST_F(About, DraggingTheSurfaceMovesTheWindow) {
  const QPoint start = box->pos();
  QWidget* grip = box->Image2;  // the logo: any of the card's pictures will do
  QTest::mousePress(grip, Qt::LeftButton, {}, QPoint(20, 20));
  QTest::mouseMove(grip, QPoint(50, 40));
  QTest::mouseRelease(grip, Qt::LeftButton, {}, QPoint(50, 40));
  QTRY_COMPARE(box->pos(), start + QPoint(30, 20));
  // Once released, moving the mouse moves nothing; the right button does not drag.
  QTest::mouseMove(grip, QPoint(80, 80));
  QTest::mousePress(grip, Qt::RightButton, {}, QPoint(20, 20));
  QTest::mouseMove(grip, QPoint(60, 60));
  QTest::mouseRelease(grip, Qt::RightButton, {}, QPoint(60, 60));
  QTest::qWait(20);
  EXPECT_EQ(box->pos(), start + QPoint(30, 20));
}
