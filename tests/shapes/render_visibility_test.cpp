// Only what is seen costs pixels: objects get their images when first painted, not when made
// or read, and lines paint without any; and an object scrolled out of view still follows a
// button dragged with the mouse.
#include <gtest/gtest.h>

#include <QScrollArea>
#include <QScrollBar>

#include "Glyphon2.h"
#include "proptext.h"
#include "registry.h"
#include "surface_fixture.h"
#include "test_support.h"

TEST(RenderVisibility, ReadingMakesNoImagesAndPaintingOnlyThoseInView) {
  RegisterGlyphonClasses();
  QObject owner;
  QScrollArea area;
  area.resize(400, 300);
  auto* host = new TControlHost;
  area.setWidget(host);
  QString error;
  ASSERT_TRUE(LoadDocumentFile(SourcePath("tests/fixtures/catalogue.vlmx"), &owner, host, nullptr, &error));
  // Far off to the right, a box nobody looks at.
  auto* far = new TTestBox(&owner);
  far->SetParent(host);
  far->SetBounds(3000, 50, 100, 100);
  host->resize(host->minimumSize());
  const QList<TDrawObject*> objs = DrawObjectsOf(host);
  for (TDrawObject* o : objs) EXPECT_FALSE(o->HasCachedImage()) << o->Name().toStdString();

  area.show();
  area.grab();
  const QRect seen = host->visibleRegion().boundingRect();
  ASSERT_FALSE(seen.isEmpty());
  int cached = 0;
  for (TDrawObject* o : objs) {
    SCOPED_TRACE(o->Name().toStdString());
    const bool inView = o->BoundsRect().toQRect().intersects(seen);
    if (!inView) EXPECT_FALSE(o->HasCachedImage());
    // Lines paint straight onto the surface, with no image of their box.
    if (qobject_cast<TBaseLine*>(o) && o->Pen()->Width() > 1) EXPECT_FALSE(o->HasCachedImage());
    cached += o->HasCachedImage();
  }
  EXPECT_GT(cached, 0);
  EXPECT_FALSE(far->HasCachedImage());

  // Hit tests on a line answer from its drawing, still without an image.
  for (TDrawObject* o : objs)
    if (auto* line = qobject_cast<TBaseLine*>(o); line && line->Pen()->Width() > 1) {
      const TPoint mid = line->ClientToParent(MidPt(line->Button(0), line->Button(1)));
      (void)host->ControlAtPos(mid);
      EXPECT_FALSE(line->HasCachedImage());
    }
}

TEST(RenderVisibility, AnObjectScrolledOutOfViewFollowsItsDraggedButton) {
  QObject owner;
  QScrollArea area;
  area.resize(300, 300);
  auto* host = new TControlHost;
  area.setWidget(host);
  host->resize(3000, 3000);
  auto* box = new TTestBox(&owner);
  box->SetParent(host);
  box->SetBounds(20, 20, 100, 100);
  area.show();
  area.grab();
  box->SetFocused(true);
  const TPoint corner = box->ClientToParent(box->Button(1));
  QTest::mousePress(host, Qt::LeftButton, {}, ToQ(corner));
  ASSERT_EQ(box->PressedBtnIdx(), 1);

  area.horizontalScrollBar()->setValue(1500);
  area.verticalScrollBar()->setValue(1500);
  ASSERT_FALSE(box->BoundsRect().toQRect().intersects(host->visibleRegion().boundingRect()));
  // Nothing paints the box now, yet its bounds keep up with every move.
  for (int step = 1; step <= 3; ++step) {
    const TPoint to(corner.X + 40 * step, corner.Y + 25 * step);
    QTest::mouseMove(host, ToQ(to));
    EXPECT_EQ(box->ClientToParent(box->Button(1)), to);
    EXPECT_EQ(box->Left() + box->Width(), to.X + box->Margin());
    EXPECT_EQ(box->Top() + box->Height(), to.Y + box->Margin());
  }
  QTest::mouseRelease(host, Qt::LeftButton, {}, ToQ(TPoint(corner.X + 120, corner.Y + 75)));
}
