// Objects far larger than the screen: a document holding them reads back exactly as written,
// and they are painted and hit without a cached image of their whole size.
#include <gtest/gtest.h>

#include <functional>

#include "Glyphon2.h"
#include "lines.h"
#include "props.h"
#include "proptext.h"
#include "surface_fixture.h"
#include "textboxes.h"

namespace {

struct TDrawing {
  QObject owner;
  TControlHost host;
  // The document the objects on the surface give once laid out, as a save writes it.
  QString Written() {
    const QList<TDrawObject*> objects = DrawObjectsOf(&host);
    for (int pass = 0; pass < 2; ++pass)
      for (TDrawObject* o : objects) o->PreparePaint();
    for (TDrawObject* o : objects) AssignUniqueName(o);
    return SaveObjectsToText(objects);
  }
};

template <class T>
T* Add(TDrawing& d, int left, int top, int width, int height) {
  auto* o = new T(&d.owner);
  o->SetParent(&d.host);
  o->SetBounds(left, top, width, height);
  return o;
}

TEST(LargeObjects, ADocumentOfLargeObjectsReadsBackAsItWasWritten) {
  RegisterGlyphonClasses();
  struct Case {
    const char* name;
    std::function<void(TDrawing&)> build;
    int objects;
  };
  const Case cases[] = {
      {"a free line from (0,0) to (6000,6000)",
       [](TDrawing& d) {
         // The buttons of a new line lie 6 pixels inside its 100 x 100 bounds and scale with them.
         Add<TLine>(d, -6, -6, 6012, 6012);
       },
       1},
      {"a line attached to two boxes 6000 pixels apart diagonally",
       [](TDrawing& d) {
         auto* a = Add<TRectangle>(d, 0, 0, 100, 60);
         auto* b = Add<TRectangle>(d, 6000, 6000, 100, 60);
         auto* line = Add<TLine>(d, 200, 200, 100, 100);
         line->SetConnection1(a);
         line->SetConnection2(b);
       },
       3},
      {"a rectangle made 6000 x 6000 through its published Width and Height",
       [](TDrawing& d) {
         auto* r = Add<TRectangle>(d, 10, 10, 100, 100);
         for (const char* key : {"Width", "Height"}) {
           TPropInfo info;
           ASSERT_TRUE(FindPropInfo(r, QString::fromLatin1(key), &info));
           SetPropText(r, info, QStringLiteral("6000"));
         }
         ASSERT_EQ(r->Height(), 6000);
       },
       1},
      {"a polygon spread over 20000 x 20000 pixels, beyond what any image may hold",
       [](TDrawing& d) { Add<TPolygon>(d, 0, 0, 20000, 20000); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TDrawing made;
    c.build(made);
    const QString written = made.Written();

    TDrawing read;
    testing::internal::CaptureStderr();
    LoadObjectsFromText(written, &read.owner, &read.host, nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(read.host.ControlCount(), c.objects);
    EXPECT_EQ(err, "");
    EXPECT_EQ(read.Written().toStdString(), written.toStdString());
  }
}

class LargeObjectSurfaceTest : public SurfaceTest {
 protected:
  LargeObjectSurfaceTest() { host.resize(1600, 1600); }
};

TEST_F(LargeObjectSurfaceTest, AHugeEllipseIsPaintedAndHitWithoutACachedImage) {
  // Centre (3100, 3100), radius 3000: the corner of its box near the surface's top-left is
  // outside the ellipse, (1200, 1200) inside it.
  auto* e = new TEllipse(&owner);
  e->SetParent(&host);
  e->SetBounds(100 - e->Margin(), 100 - e->Margin(), 6000 + 2 * e->Margin(), 6000 + 2 * e->Margin());
  e->SetColor(clYellow);
  e->SetShadowSize(0);
  const QColor background = host.palette().color(host.backgroundRole());

  const QImage shown = Paint();
  EXPECT_EQ(QColor(shown.pixel(1200, 1200)), QColor(Qt::yellow));
  EXPECT_EQ(QColor(shown.pixel(150, 150)), background);

  EXPECT_FALSE(e->PointOverObject(Screen(TPoint(150, 150))));
  EXPECT_TRUE(e->PointOverObject(Screen(TPoint(1200, 1200))));
  Click(TPoint(150, 150));
  EXPECT_FALSE(e->Focused());
  Click(TPoint(1200, 1200));
  EXPECT_TRUE(e->Focused());
  EXPECT_FALSE(e->HasCachedImage());
}

}  // namespace
