// Shared by the shape tests: a drawing surface driven by real mouse events, a text box that
// covers the whole rectangle of its corner buttons, and a fixture document read from disk.
#pragma once
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QTest>

#include "Glyphon2.h"
#include "controls.h"
#include "docfile.h"
#include "proptext.h"
#include "solid.h"
#include "test_support.h"

// The object drawn alone on a silver sheet of its own size.
inline QImage Render(TDrawObject& o) {
  o.PreparePaint();
  TBitmap bmp;
  bmp.SetSize(o.Width(), o.Height());
  TCanvas* c = bmp.Canvas();
  c->Brush()->SetColor(clSilver);
  c->FillRect(TRect(0, 0, o.Width(), o.Height()));
  o.Draw(c, 0, 0);
  return bmp.Image().copy();
}

// The image as the bytes of a file in the given format ("BMP", "PNG").
inline QByteArray ImageFileBytes(const QImage& img, const char* format) {
  QByteArray out;
  QBuffer buf(&out);
  buf.open(QIODevice::WriteOnly);
  EXPECT_TRUE(img.save(&buf, format));
  return out;
}

inline TColor PixelOf(const QImage& img, int x, int y) {
  const QRgb v = img.pixel(x, y);
  return RGB(qRed(v), qGreen(v), qBlue(v));
}

// Fills the box of its two corner buttons, so a press anywhere inside hits it.
class TTestBox : public TSolidWithText {
 public:
  explicit TTestBox(QObject* owner, bool canConnect = true) : TSolidWithText(owner) {
    fCanConnect = canConnect;
  }
  void DrawObject(TCanvas* Canvas, bool) override {
    const TPoint a = BtnPoints[0], b = BtnPoints[1];
    Canvas->Polygon({a, TPoint(b.X, a.Y), b, TPoint(a.X, b.Y)});
  }
};

class SurfaceTest : public ::testing::Test {
 protected:
  SurfaceTest() {
    host.resize(800, 600);
    host.move(0, 0);
    host.show();
  }

  // A box of the default size (buttons at 6 and 94) with its top-left corner at (left, top).
  TTestBox* AddBox(int left, int top, bool canConnect = true) {
    auto* b = new TTestBox(&owner, canConnect);
    b->SetParent(&host);
    b->SetBounds(left, top, 100, 100);
    return b;
  }
  // One paint of the surface: objects fit their bounds to their buttons and redraw.
  QImage Paint() { return host.grab().toImage(); }
  // Where a button of an object lies on the surface.
  static TPoint OnSurface(const TDrawObject* o, int i) { return o->ClientToParent(o->Button(i)); }
  TPoint Screen(TPoint surfacePt) const { return host.ClientToScreen(surfacePt); }

  void Press(TPoint p) { QTest::mousePress(&host, Qt::LeftButton, {}, ToQ(p)); }
  void MoveTo(TPoint p) { QTest::mouseMove(&host, ToQ(p)); }
  void Release(TPoint p) { QTest::mouseRelease(&host, Qt::LeftButton, {}, ToQ(p)); }
  void Click(TPoint p) {
    Press(p);
    Release(p);
  }
  // Press at `from`, move to `to` in one step, release there.
  void Drag(TPoint from, TPoint to) {
    Press(from);
    MoveTo(to);
    Release(to);
  }

  QObject owner;
  TControlHost host;
};

// A document of tests/fixtures: its lines as the file holds them, and its objects loaded onto a
// surface of the given size. Check Loaded() (with Error) before using the rest.
struct TFixtureDocument {
  TFixtureDocument(const char* fixture, int width, int height) {
    RegisterGlyphonClasses();
    host.resize(width, height);
    const QString path = SourcePath(QStringLiteral("tests/fixtures/") + QString::fromLatin1(fixture));
    fLoaded = ReadDocumentFile(path, &Lines, &Error) && LoadDocumentFile(path, &owner, &host, nullptr, &Error);
    Objects = DrawObjectsOf(&host);
  }
  bool Loaded() const { return fLoaded; }
  // The object the document names so, or null.
  TDrawObject* Find(const QString& name) const {
    for (TDrawObject* o : Objects)
      if (o->Name() == name) return o;
    return nullptr;
  }
  // What saving the loaded objects gives.
  QStringList Saved() const {
    QStringList again;
    SaveObjectsToStrings(Objects, again);
    return again;
  }

  QObject owner;
  TControlHost host;
  QStringList Lines;
  QList<TDrawObject*> Objects;
  QString Error;

 private:
  bool fLoaded = false;
};
