// The whole catalogue at scale: a document of 10,000 objects that mixes all seventeen classes
// (pictures and attached connectors included) read and written, exported to SVG and PNG, and
// painted for the first time in a 1920x1080 view; and a solid with 1,000 attached Bezier
// curves dragged by real mouse events while the view is repainted at every step.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <numbers>

#include "bench_main.h"
#include "Glyphon2.h"
#include "arcpointpic.h"
#include "fonts.h"
#include "headless_export.h"
#include "layout.h"

namespace {

constexpr int kViewW = 1920, kViewH = 1080;
constexpr int kTileW = 330, kTileH = 230, kColumns = 24;

// A folder for the document and the exports, and the picture every tile shows.
struct Files {
  QTemporaryDir dir;
  QString Path(const char* name) const { return QDir(dir.path()).filePath(QString::fromLatin1(name)); }
  QString picture = Path("icon.bmp");
  Files() {
    QImage icon(40, 32, QImage::Format_RGB32);
    icon.fill(QColor(255, 0, 255));
    QPainter p(&icon);
    p.setBrush(QColor(40, 90, 160));
    p.drawRect(3, 2, 33, 22);
    p.drawRect(12, 26, 15, 4);
    p.end();
    icon.save(picture, "BMP");
  }
};

Files& TheFiles() {
  static Files files;
  return files;
}

template <class T>
T* Add(QObject* owner, TControlHost* host, int left, int top, int width, int height) {
  auto* o = new T(owner);
  o->SetParent(host);
  o->SetBounds(left, top, width, height);
  return o;
}

// Gives a line exactly these buttons (surface coordinates).
template <class T>
T* AddLine(QObject* owner, TControlHost* host, const std::vector<TPoint>& pts) {
  auto* l = new T(owner);
  l->SetParent(host);
  if constexpr (std::is_base_of_v<TBezier, T>) l->SetSmooth(false);
  for (size_t i = 0; i < pts.size(); ++i) l->MoveBtnTo(static_cast<int>(i), host->ClientToScreen(pts[i]));
  return l;
}

// One tile of 20 objects, one or more of every class, with lines attached at both ends, at one
// end and at none.
void AddTile(QObject* owner, TControlHost* host, int x, int y) {
  auto* rect = Add<TRectangle>(owner, host, x, y, 90, 44);
  rect->Strings()->SetList({QStringLiteral("Step at"), QStringLiteral("%1, %2").arg(x).arg(y)});
  auto* diamond = Add<TDiamond>(owner, host, x + 120, y, 90, 60);
  diamond->Strings()->SetList({QStringLiteral("Yes?")});
  auto* ellipse = Add<TEllipse>(owner, host, x + 230, y, 90, 50);
  ellipse->Strings()->SetList({QStringLiteral("Note")});
  auto* text = Add<TText>(owner, host, x, y + 60, 90, 30);
  text->Strings()->SetList({QStringLiteral("Label")});
  auto* polygon = Add<TPolygon>(owner, host, x + 120, y + 80, 60, 60);
  Add<TRandomPoly>(owner, host, x + 200, y + 80, 60, 50);
  auto* star = Add<TStar>(owner, host, x + 270, y + 80, 50, 50);
  Add<TSolidArrow>(owner, host, x, y + 100, 90, 40);
  auto* arc = Add<TArc>(owner, host, x + 20, y + 160, 60, 60);
  auto* point = Add<TSolidPoint>(owner, host, x + 150, y + 170, 0, 0);
  point->SetBounds(x + 150, y + 170, point->Width(), point->Height());
  auto* pic = new TPic(owner);
  pic->SetParent(host);
  pic->SetLeft(x + 260);
  pic->SetTop(y + 150);
  pic->LoadPicFromFile(TheFiles().picture);
  auto* band = AddLine<TSolidBezier>(
      owner, host, {{x + 90, y + 200}, {x + 130, y + 170}, {x + 190, y + 230}, {x + 230, y + 200}});
  band->Pen()->SetWidth(10);
  auto* curved = AddLine<TTextBezier>(
      owner, host, {{x + 150, y + 215}, {x + 180, y + 190}, {x + 220, y + 190}, {x + 250, y + 215}});
  curved->SetText(QStringLiteral("curved"));

  auto* line = AddLine<TLine>(owner, host, {{x + 90, y + 22}, {x + 120, y + 30}});
  line->SetConnection1(rect);
  line->SetConnection2(diamond);
  auto* z = AddLine<TZLine>(owner, host,
                            {{x + 210, y + 30}, {x + 220, y + 30}, {x + 220, y + 25}, {x + 230, y + 25}});
  z->SetConnection1(diamond);
  z->SetConnection2(ellipse);
  auto* l = AddLine<TLLine>(owner, host, {{x + 165, y + 60}, {x + 150, y + 80}});
  l->SetConnection1(diamond);
  l->SetConnection2(polygon);
  auto* bezier = AddLine<TBezier>(
      owner, host, {{x + 290, y + 130}, {x + 290, y + 160}, {x + 280, y + 150}, {x + 280, y + 160}});
  bezier->SetConnection1(star);
  bezier->SetConnection2(pic);
  auto* toPoint = AddLine<TLine>(owner, host, {{x + 80, y + 190}, {x + 150, y + 170}});
  toPoint->SetConnection1(arc);
  toPoint->SetConnection2(point);
  AddLine<TLLine>(owner, host, {{x + 180, y + 150}, {x + 230, y + 140}})->SetConnection1(point);
  AddLine<TZLine>(owner, host, {{x + 10, y + 225}, {x + 40, y + 225}, {x + 40, y + 228}, {x + 70, y + 228}});
}

constexpr int kTileObjects = 20;
constexpr int kObjects = 10000;

// The document of kObjects objects, written once to a file.
const QString& CatalogueDocument() {
  static const QString path = [] {
    QObject owner;
    TControlHost host;
    for (int i = 0; i < kObjects / kTileObjects; ++i)
      AddTile(&owner, &host, 10 + (i % kColumns) * kTileW, 10 + (i / kColumns) * kTileH);
    const QList<TDrawObject*> objects = DrawObjectsOf(&host);
    // Bounds fitted to the buttons, lines on their solids.
    LayOutDrawing(&host);
    if (objects.size() != kObjects)
      qFatal("the catalogue document has %lld objects", static_cast<long long>(objects.size()));
    const QString file = TheFiles().Path("catalogue.vlmx");
    QString error;
    if (!SaveDocumentFile(file, objects, &error)) qFatal("%s", qPrintable(error));
    return file;
  }();
  return path;
}

void BM_CatalogueRead(benchmark::State& state) {
  const QString& doc = CatalogueDocument();
  for (auto _ : state) {
    QObject owner;
    TControlHost host;
    if (!LoadDocumentFile(doc, &owner, &host, nullptr, nullptr)) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(host.ControlCount());
  }
  state.counters["objects"] = kObjects;
}

void BM_CatalogueWrite(benchmark::State& state) {
  QObject owner;
  TControlHost host;
  LoadDocumentFile(CatalogueDocument(), &owner, &host, nullptr, nullptr);
  const QList<TDrawObject*> objects = DrawObjectsOf(&host);
  const QString out = TheFiles().Path("written.vlmx");
  for (auto _ : state)
    if (!SaveDocumentFile(out, objects, nullptr)) state.SkipWithError("write failed");
  state.counters["objects"] = static_cast<double>(objects.size());
}

// The headless export, which reads the document and then draws it: compare with BM_CatalogueRead
// for the drawing's share.
void BM_CatalogueExport(benchmark::State& state, const char* out) {
  const QString doc = CatalogueDocument();
  const QString path = TheFiles().Path(out);
  for (auto _ : state)
    if (RunHeadlessExport(path, doc) != 0) state.SkipWithError("export failed");
  state.counters["objects"] = kObjects;
}

// Opening the document and painting the window's first 1920x1080 view: every visible object
// makes its image now, none before.
void BM_CatalogueFirstPaint(benchmark::State& state) {
  QImage view(kViewW, kViewH, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    state.PauseTiming();
    {
      QObject owner;
      TControlHost host;
      host.resize(kViewW, kViewH);
      LoadDocumentFile(CatalogueDocument(), &owner, &host, nullptr, nullptr);
      state.ResumeTiming();
      QPainter p(&view);
      host.render(&p, QPoint(), QRegion(0, 0, kViewW, kViewH));
      p.end();
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
}

// A solid with many Bezier curves hanging on it, dragged a pixel per step with real mouse
// events on the surface while the whole view is repainted.
void BM_DragSolidWithBeziers(benchmark::State& state) {
  QObject owner;
  TControlHost host;
  host.resize(kViewW, kViewH);
  host.move(0, 0);
  host.show();
  auto* hub = Add<TRectangle>(&owner, &host, kViewW / 2 - 50, kViewH / 2 - 30, 100, 60);
  const TPoint c(kViewW / 2, kViewH / 2);
  const int count = static_cast<int>(state.range(0));
  for (int i = 0; i < count; ++i) {
    const double a = 2 * std::numbers::pi * i / count;
    const TPoint end(c.X + static_cast<int>(450 * std::cos(a)), c.Y + static_cast<int>(450 * std::sin(a)));
    const TPoint bend(c.X + static_cast<int>(250 * std::cos(a + 0.4)),
                      c.Y + static_cast<int>(250 * std::sin(a + 0.4)));
    auto* b = AddLine<TBezier>(&owner, &host, {c, bend, bend, end});
    b->SetArrow2(true);
    b->SetConnection1(hub);
  }
  QImage view(kViewW, kViewH, QImage::Format_ARGB32_Premultiplied);
  const auto repaint = [&] {
    QPainter p(&view);
    host.render(&p);
  };
  repaint();
  QPoint at(c.X, c.Y);
  // The first click selects the solid; the second press starts moving it.
  QTest::mouseClick(&host, Qt::LeftButton, {}, at);
  QTest::mousePress(&host, Qt::LeftButton, {}, at);
  repaint();
  int dir = 1;
  for (auto _ : state) {
    at.rx() += dir;
    if (at.x() > c.X + 50 || at.x() < c.X - 50) dir = -dir;
    QTest::mouseMove(&host, at);
    repaint();
  }
  QTest::mouseRelease(&host, Qt::LeftButton, {}, at);
  if (hub->Left() == kViewW / 2 - 50 && at.x() != c.X) state.SkipWithError("the drag did not move the solid");
  state.counters["curves"] = count;
}

}  // namespace

BENCHMARK(BM_CatalogueRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CatalogueWrite)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CatalogueExport, svg, "catalogue.svg")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CatalogueExport, png, "catalogue.png")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CatalogueFirstPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DragSolidWithBeziers)->Arg(1000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return RunBenchmarks(argc, argv); }
