// Pictures larger than Qt decodes by default, and documents of many large pictures: the stored
// bytes always survive, the pictures are shown, and their decoded pixels stay within the
// picture cache's budget however many a document holds.
#include <gtest/gtest.h>

#include <QScopeGuard>
#include <QTemporaryDir>
#include <cstring>

#include "Glyphon2.h"
#include "surface_fixture.h"

namespace {

// A w x h picture as a 24-bit BMP file, made without a QImage of its size: `fill`, with a blue
// top-left pixel and a magenta (the transparent colour) bottom-left one.
QByteArray Bmp24(int w, int h, QRgb fill) {
  const qsizetype row = (qsizetype(w) * 3 + 3) & ~qsizetype(3);
  QByteArray b(54 + row * h, '\0');
  auto put = [&b](int at, quint32 v, int bytes) {
    for (int i = 0; i < bytes; ++i) b[at + i] = char((v >> (8 * i)) & 0xFF);
  };
  b[0] = 'B';
  b[1] = 'M';
  put(2, quint32(b.size()), 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, quint32(w), 4);
  put(22, quint32(h), 4);  // positive: the first row in the file is the bottom one
  put(26, 1, 2);
  put(28, 24, 2);
  put(34, quint32(row * h), 4);
  QByteArray line(row, '\0');
  for (int x = 0; x < w; ++x) {
    line[3 * x] = char(qBlue(fill));
    line[3 * x + 1] = char(qGreen(fill));
    line[3 * x + 2] = char(qRed(fill));
  }
  for (int y = 0; y < h; ++y) std::memcpy(b.data() + 54 + y * row, line.constData(), size_t(row));
  const char magenta[3] = {char(0xFF), 0, char(0xFF)}, blue[3] = {char(0xFF), 0, 0};
  std::memcpy(b.data() + 54, magenta, 3);
  std::memcpy(b.data() + 54 + (h - 1) * row, blue, 3);
  return b;
}

class LargePictureTest : public SurfaceTest {
 protected:
  static void SetUpTestSuite() { RegisterGlyphonClasses(); }
  // A document of one picture object per file.
  QStringList Document(const QList<QByteArray>& files) {
    QList<TDrawObject*> objects;
    for (const QByteArray& bytes : files) {
      const QString path = dir.filePath(QStringLiteral("p%1").arg(objects.size()));
      QFile f(path);
      EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
      f.close();
      auto* p = new TPic(&owner);
      p->SetParent(&host);
      p->SetBounds(objects.size() * 40, 0, 100, 100);
      p->LoadPicFromFile(path);
      AssignUniqueName(p);
      objects << p;
    }
    QStringList doc;
    SaveObjectsToStrings(objects, doc);
    qDeleteAll(objects);
    return doc;
  }
  QTemporaryDir dir;
};

TEST_F(LargePictureTest, APictureBeyondQtsDefaultDecodingLimitIsKeptAndShown) {
  // 6000 x 6000: 144 MB decoded, beyond the 128 MB Qt decodes unless told otherwise.
  QByteArray bytes = Bmp24(6000, 6000, qRgb(255, 0, 0));
  const QStringList doc = Document({bytes});

  QObject owner2;
  TControlHost host2;
  host2.resize(200, 200);
  LoadObjectsFromStrings(doc, &owner2, &host2, nullptr);
  ASSERT_EQ(DrawObjectsOf(&host2).size(), 1);
  auto* back = qobject_cast<TPic*>(DrawObjectsOf(&host2).first());
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(back->DataStream()->Data() == bytes);
  bytes.clear();
  EXPECT_EQ(back->PictureSize(), QSize(6000, 6000));

  const QImage shown = host2.grab().toImage();
  const int m = back->Margin();
  EXPECT_EQ(QColor(shown.pixel(back->Left() + m, back->Top() + m)), QColor(Qt::blue));
  EXPECT_EQ(QColor(shown.pixel(back->Left() + m + 1, back->Top() + m)), QColor(Qt::red));
  EXPECT_EQ(back->PictureTransparentColor(), RGB(255, 0, 255));

  QStringList again;
  SaveObjectsToStrings({back}, again);
  EXPECT_TRUE(again == doc);
}

TEST_F(LargePictureTest, ReadingDecodesNothingAndDrawingStaysWithinTheCachesBudget) {
  TPictureCache& cache = TPictureCache::Instance();
  const qint64 budget = cache.Budget();
  const auto restore = qScopeGuard([&] { cache.SetBudget(budget); });
  cache.Clear();
  cache.SetBudget(qint64(64) << 20);

  // Uniform 3000 x 3000 pictures but for the bottom-left pixel (the transparent colour): a
  // few kilobytes of PNG each, 36 MB each decoded.
  const QRgb colours[] = {qRgb(200, 0, 0), qRgb(0, 150, 0), qRgb(0, 0, 180), qRgb(90, 90, 0)};
  QList<QByteArray> files;
  for (QRgb c : colours) {
    QImage img(3000, 3000, QImage::Format_RGB32);
    img.fill(c);
    img.setPixel(0, 2999, qRgb(255, 0, 255));
    files << ImageFileBytes(img, "PNG");
  }
  const QStringList doc = Document(files);

  QObject owner2;
  TControlHost host2;
  LoadObjectsFromStrings(doc, &owner2, &host2, nullptr);
  const QList<TDrawObject*> pics = DrawObjectsOf(&host2);
  ASSERT_EQ(pics.size(), 4);
  EXPECT_EQ(cache.Used(), 0);
  for (TDrawObject* o : pics) EXPECT_EQ(qobject_cast<TPic*>(o)->PictureSize(), QSize(3000, 3000));

  // Each drawn at its own size, as an export draws them: a small window onto its middle.
  auto middleOf = [](TDrawObject* o) {
    QImage window(8, 8, QImage::Format_RGB32);
    window.fill(Qt::white);
    TCanvas canvas(&window);
    o->Draw(&canvas, -1500, -1500);
    canvas.Release();
    return window.pixel(4, 4);
  };
  for (int round = 0; round < 2; ++round)
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(middleOf(pics[i]), colours[i]);
      EXPECT_LE(cache.Used(), cache.Budget());
    }

  // Drawn into a 100 x 100 box, a picture is decoded at that size, not at its own.
  auto* small = qobject_cast<TPic*>(pics[0]);
  small->SetStretch(true);
  small->MoveBtnTo(1, small->ClientToScreen(TPoint(small->Button(0).X + 100, small->Button(0).Y + 100)));
  small->PreparePaint();
  cache.Clear();
  const QImage drawn = Render(*small);
  EXPECT_EQ(drawn.pixel(small->Button(0).X + 50, small->Button(0).Y + 50), colours[0]);
  EXPECT_LE(cache.Used(), 100 * 100 * 4);
  EXPECT_GT(cache.Used(), 0);
}

}  // namespace
