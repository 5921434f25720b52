// Writes the example documents of the Examples menu into the folder named on the command line
// (resources/Examples in the source tree). The diagrams are built with the real classes and
// written by the program's own document writer, so they always read back as the editor saves.
//
//   cmake --build build --target make_examples && build/make_examples resources/Examples
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "Glyphon2.h"
#include "docfile.h"
#include "fonts.h"
#include "layout.h"

namespace {

// Colours as the documents store them: 0x00BBGGRR.
constexpr TColor kBlack = 0x000000, kWhite = 0xFFFFFF, kSilver = 0xC0C0C0, kGrey = 0x808080;
constexpr TColor kNavy = 0x7F3F1F, kDarkGreen = 0x307030, kDarkRed = 0x202090;
constexpr TColor kPaleYellow = 0x80FFFF, kPaleBlue = 0xF8E0C0, kPaleGreen = 0xC8F0C8, kPalePink = 0xD8C8F8;
constexpr TColor kPaleOrange = 0xA8D8FF, kPaleLilac = 0xF0C8E0, kPaleGrey = 0xEEEEEE;
constexpr TColor kBlue = 0xC07030, kGreen = 0x50A050, kOrange = 0x3090F0, kRed = 0x4848D8, kPurple = 0xA05080;

QString g_pictureDir;

class Doc {
 public:
  Doc() { fHost.resize(4000, 3000); }

  template <class T>
  T* Solid(int left, int top, int width, int height, TColor fill, const QStringList& text = {}) {
    auto* o = new T(&fOwner);
    o->SetParent(&fHost);
    AssignUniqueName(o);
    o->SetColor(fill);
    o->SetShadowSize(2);
    o->SetColorShadow(kSilver);
    o->Pen()->SetColor(kBlack);
    o->Pen()->SetWidth(1);
    if constexpr (std::is_base_of_v<TSolidWithText, T>) {
      o->Font()->SetName(QStringLiteral("Tahoma"));
      o->Font()->SetSize(9);
      o->Strings()->SetList(text);
    }
    o->SetBounds(left, top, width, height);
    return o;
  }

  // A text label without outline or fill, sized to its text and centred in the given box.
  TText* Label(int left, int top, int width, int height, const QStringList& text, int size = 9,
               TFontStyles style = {}, TColor colour = kBlack) {
    auto* t = Solid<TText>(left, top, width, height, kWhite, text);
    t->SetShadowSize(0);
    t->Font()->SetSize(size);
    t->Font()->SetStyle(style);
    t->Font()->SetColor(colour);
    t->ResizeObjectToFitText();
    // The fitted box is exactly as high as its rows, but a box shows a row only when a further
    // row's height is left below it: give it that room, or the label would show nothing.
    const int w = t->Width(), h = t->Height() + (size * 96 / 72 * 5 / 4);
    t->SetBounds(left + (width - w) / 2, top + (height - h) / 2, w, h);
    return t;
  }

  // Gives a polygon or a line exactly these buttons (surface coordinates).
  static void Outline(TDrawObject* o, const std::vector<TPoint>& pts) {
    if (auto* poly = qobject_cast<TPolygon*>(o); poly && poly->ButtonCount() != static_cast<int>(pts.size()))
      poly->SetButtonCount(static_cast<int>(pts.size()));
    for (size_t i = 0; i < pts.size() && static_cast<int>(i) < o->ButtonCount(); ++i)
      o->MoveBtnTo(static_cast<int>(i), o->Parent()->ClientToScreen(pts[i]));
  }

  // A picture centred on (cx, cy).
  TPic* Picture(int cx, int cy, const QImage& image, const QString& name) {
    const QString file = QDir(g_pictureDir).filePath(name + QStringLiteral(".bmp"));
    image.save(file, "BMP");
    auto* p = new TPic(&fOwner);
    p->SetParent(&fHost);
    AssignUniqueName(p);
    p->LoadPicFromFile(file);
    p->SetBounds(cx - p->Width() / 2, cy - p->Height() / 2, p->Width(), p->Height());
    return p;
  }

  TSolidPoint* Point(int x, int y) {
    auto* p = new TSolidPoint(&fOwner);
    p->SetParent(&fHost);
    AssignUniqueName(p);
    p->Pen()->SetColor(kNavy);
    p->Pen()->SetWidth(4);
    p->SetShadowSize(0);
    // Its one button is the centre of the control.
    p->SetBounds(x - p->Width() / 2, y - p->Height() / 2, p->Width(), p->Height());
    return p;
  }

  // A line whose buttons are the given surface points; attach its ends afterwards if wanted.
  template <class T>
  T* Line(const std::vector<TPoint>& pts, int penWidth = 1, TColor colour = kBlack) {
    auto* l = new T(&fOwner);
    l->SetParent(&fHost);
    AssignUniqueName(l);
    l->SetShadowSize(0);
    l->Pen()->SetColor(colour);
    l->Pen()->SetWidth(penWidth);
    if constexpr (std::is_base_of_v<TBezier, T>) l->SetSmooth(false);
    if (static_cast<int>(pts.size()) != l->ButtonCount()) l->SetButtonCount(static_cast<int>(pts.size()));
    Outline(l, pts);
    if constexpr (std::is_base_of_v<TBezier, T>) l->SetSmooth(true);
    return l;
  }

  template <class T>
  T* Connect(TSolid* from, TSolid* to, bool arrow = true, int penWidth = 1, TColor colour = kBlack) {
    const TPoint a = Middle(from), b = Middle(to);
    std::vector<TPoint> pts{a, b};
    if constexpr (std::is_same_v<T, TZLine>)
      pts = {a, TPoint(a.X, (a.Y + b.Y) / 2), TPoint(b.X, (a.Y + b.Y) / 2), b};
    else if constexpr (std::is_base_of_v<TBezier, T>) {
      // An S-curve that leaves and enters along the main direction.
      if (std::abs(b.X - a.X) >= std::abs(b.Y - a.Y))
        pts = {a, TPoint((a.X + b.X) / 2, a.Y), TPoint((a.X + b.X) / 2, b.Y), b};
      else
        pts = {a, TPoint(a.X, (a.Y + b.Y) / 2), TPoint(b.X, (a.Y + b.Y) / 2), b};
    }
    T* l = Line<T>(pts, penWidth, colour);
    l->SetArrow2(arrow);
    l->SetConnection1(from);
    l->SetConnection2(to);
    return l;
  }

  // Where a connector attached to the middle of a solid's side meets it, on the surface.
  TPoint SidePoint(TSolid* solid, TQuadConnection side) {
    return fHost.ScreenToClient(solid->QuadScreenPt(side));
  }

  static TPoint Middle(const TControl* c) {
    return TPoint(c->Left() + c->Width() / 2, c->Top() + c->Height() / 2);
  }

  bool Write(const QString& path) {
    const QList<TDrawObject*> objects = DrawObjectsOf(&fHost);
    // Attached lines take their places and every object fits its bounds to its buttons.
    LayOutDrawing(&fHost);
    QStringList lines;
    SaveObjectsToStrings(objects, lines);
    QString error;
    if (!WriteDocumentFile(path, lines, &error)) {
      std::fprintf(stderr, "%s\n", qPrintable(error));
      return false;
    }
    std::printf("%s: %lld objects\n", qPrintable(path), static_cast<long long>(objects.size()));
    return true;
  }

 private:
  QObject fOwner;
  TControlHost fHost;
};

// ---- small pictures, drawn here so the documents carry their own ----

QImage NewIcon(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  // The bottom-left pixel's colour is the transparent one of a picture.
  img.fill(QColor(255, 0, 255));
  return img;
}

QImage ComputerIcon() {
  QImage img = NewIcon(48, 44);
  QPainter p(&img);
  p.setPen(QColor(40, 40, 40));
  p.setBrush(QColor(200, 200, 205));
  p.drawRect(4, 1, 39, 29);
  p.setBrush(QColor(40, 90, 160));
  p.drawRect(8, 5, 31, 21);
  p.setPen(QColor(150, 200, 250));
  p.drawLine(11, 9, 20, 9);
  p.drawLine(11, 13, 28, 13);
  p.drawLine(11, 17, 24, 17);
  p.setPen(QColor(40, 40, 40));
  p.setBrush(QColor(170, 170, 175));
  p.drawRect(19, 31, 9, 4);
  p.drawRect(6, 36, 35, 6);
  p.setPen(QColor(120, 120, 120));
  for (int x = 9; x < 39; x += 4) p.drawPoint(x, 39);
  return img;
}

QImage PrinterIcon() {
  QImage img = NewIcon(48, 42);
  QPainter p(&img);
  p.setPen(QColor(40, 40, 40));
  p.setBrush(QColor(250, 250, 250));
  p.drawRect(12, 1, 23, 16);
  p.setBrush(QColor(190, 190, 195));
  p.drawRect(2, 14, 43, 17);
  p.setBrush(QColor(250, 250, 250));
  p.drawRect(10, 27, 27, 13);
  p.setPen(QColor(90, 90, 90));
  p.drawLine(14, 31, 33, 31);
  p.drawLine(14, 35, 28, 35);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(60, 180, 60));
  p.drawRect(38, 18, 4, 3);
  return img;
}

QImage ServerIcon() {
  QImage img = NewIcon(36, 52);
  QPainter p(&img);
  p.setPen(QColor(40, 40, 40));
  p.setBrush(QColor(80, 85, 95));
  p.drawRect(2, 1, 31, 49);
  for (int y = 6; y < 40; y += 11) {
    p.setBrush(QColor(130, 135, 145));
    p.drawRect(6, y, 23, 7);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(80, 220, 80));
    p.drawRect(24, y + 2, 3, 3);
    p.setPen(QColor(40, 40, 40));
  }
  return img;
}

// ---- the documents ----

// An order-handling flowchart: terminals, steps, a decision, straight, L and Z connectors.
bool Flowchart(const QString& dir) {
  Doc d;
  d.Label(40, 16, 560, 30, {"Handling a customer order"}, 14, fsBold, kNavy);
  const int cx = 240;  // the main column's centre
  auto* start = d.Solid<TEllipse>(cx - 80, 70, 160, 50, kPaleGreen, {"Order received"});
  auto* check = d.Solid<TRectangle>(cx - 90, 160, 180, 56, kPaleBlue, {"Check the stock", "of every item"});
  auto* inStock = d.Solid<TDiamond>(cx - 90, 256, 180, 96, kPaleYellow, {"All items", "in stock?"});
  auto* pack = d.Solid<TRectangle>(cx - 90, 400, 180, 56, kPaleBlue, {"Pack the order"});
  auto* ship = d.Solid<TRectangle>(cx - 90, 500, 180, 56, kPaleBlue, {"Ship it and send", "the invoice"});
  auto* done = d.Solid<TEllipse>(cx - 80, 600, 160, 50, kPalePink, {"Order closed"});
  auto* supplier = d.Solid<TRectangle>(cx + 180, 160, 190, 56, kPaleOrange,
                                       {"Order the missing items", "and wait for delivery"});
  auto* note = d.Solid<TRectangle>(cx + 180, 440, 190, 56, kPaleGrey, {"Print the delivery note"});
  for (auto* r : {check, pack, ship, supplier, note}) r->SetRounded(true);

  d.Connect<TLine>(start, check);
  d.Connect<TLine>(check, inStock);
  d.Connect<TLine>(inStock, pack);
  d.Connect<TLine>(pack, ship);
  d.Connect<TLine>(ship, done);
  // "No" leaves the decision sideways and climbs to the supplier step, which loops back.
  auto* no = d.Connect<TLLine>(inStock, supplier);
  no->SetOrientation(oHorizontal);
  d.Connect<TLine>(supplier, check);
  auto* print = d.Connect<TZLine>(pack, note);
  print->SetZOrientation(oHorizontal);
  print->SetAutoCenter(true);
  d.Label(cx + 100, 280, 40, 20, {"No"}, 9, fsBold, kDarkRed);
  d.Label(cx + 4, 358, 40, 20, {"Yes"}, 9, fsBold, kDarkGreen);

  auto* hint = d.Solid<TEllipse>(cx + 190, 540, 200, 90, kWhite,
                                 {"Customers are told", "the delivery date", "by e-mail"});
  hint->SetBalloonPoint(bpTopLeft);
  hint->Font()->SetStyle(fsItalic);
  return d.Write(dir + "/Flowchart.vlmx");
}

// An organisation chart: rounded boxes joined top-down by Z connectors.
bool Hierarchy(const QString& dir) {
  Doc d;
  d.Label(40, 16, 880, 30, {"Organisation chart"}, 14, fsBold, kNavy);
  auto box = [&](int centreX, int top, int width, TColor fill, const QStringList& text) {
    auto* r = d.Solid<TRectangle>(centreX - width / 2, top, width, 52, fill, text);
    r->SetRounded(true);
    return r;
  };
  auto* ceo = box(480, 70, 170, kPaleYellow, {"Managing Director", "A. Example"});
  ceo->Font()->SetStyle(fsBold);
  const QStringList heads[3] = {{"Head of Sales", "B. Sample"},
                                {"Head of Engineering", "C. Placeholder"},
                                {"Head of Finance", "D. Specimen"}};
  const QStringList teams[3][2] = {
      {{"Sales North"}, {"Sales South"}}, {{"Product Design"}, {"Software"}}, {{"Accounting"}, {"Payroll"}}};
  const TColor colours[3] = {kPaleBlue, kPaleGreen, kPaleOrange};
  for (int i = 0; i < 3; ++i) {
    const int centre = 180 + i * 300;
    auto* head = box(centre, 200, 160, colours[i], heads[i]);
    auto* z = d.Connect<TZLine>(ceo, head, false);
    z->SetZOrientation(oVertical);
    z->SetAutoCenter(true);
    for (int j = 0; j < 2; ++j) {
      auto* team = box(centre - 72 + j * 144, 330, 124, colours[i], teams[i][j]);
      team->SetShadowSize(0);
      auto* t = d.Connect<TZLine>(head, team, false);
      t->SetZOrientation(oVertical);
      t->SetAutoCenter(true);
    }
  }
  auto* assistant = d.Solid<TRectangle>(640, 120, 120, 36, kPaleGrey, {"Assistant"});
  assistant->SetRounded(true);
  auto* l = d.Connect<TLLine>(ceo, assistant, false);
  l->SetOrientation(oHorizontal);
  l->Pen()->SetStyle(psDot);
  return d.Write(dir + "/Hierarchy.vlmx");
}

// A small office network: pictures of the machines on a switch, with a router to the internet.
bool Network1(const QString& dir) {
  Doc d;
  d.Label(40, 16, 760, 30, {"Small office network"}, 14, fsBold, kNavy);
  const int cx = 420;
  auto* internet = d.Solid<TEllipse>(cx - 85, 60, 170, 70, kPaleBlue, {"Internet"});
  internet->Font()->SetStyle(fsBold);
  auto* router = d.Solid<TRectangle>(cx - 70, 180, 140, 44, kPaleYellow, {"Router and firewall"});
  auto* sw = d.Solid<TRectangle>(cx - 100, 280, 200, 36, kPaleGreen, {"Switch, 16 ports"});
  d.Connect<TLine>(internet, router, false, 2, kNavy);
  d.Connect<TLine>(router, sw, false, 2, kNavy);

  const QImage pc = ComputerIcon();
  const char* names[4] = {"Reception", "Office 1", "Office 2", "Meeting room"};
  for (int i = 0; i < 4; ++i) {
    const int centre = cx - 285 + i * 190;
    auto* pic = d.Picture(centre, 422, pc, QStringLiteral("computer"));
    d.Label(centre - 60, 446, 120, 20, {names[i]});
    auto* z = d.Connect<TZLine>(sw, pic, false, 1, kNavy);
    z->SetZOrientation(oVertical);
    z->SetAutoCenter(true);
  }
  auto* server = d.Picture(cx - 270, 298, ServerIcon(), QStringLiteral("server"));
  server->SetTightConnections(true);
  d.Label(cx - 320, 328, 100, 20, {"File server"});
  d.Connect<TLine>(server, sw, false, 1, kNavy);
  auto* printer = d.Picture(cx + 255, 298, PrinterIcon(), QStringLiteral("printer"));
  printer->SetTightConnections(true);
  d.Label(cx + 200, 324, 110, 20, {"Printer"});
  d.Connect<TLine>(sw, printer, false, 1, kNavy);
  auto* wifi = d.Solid<TEllipse>(cx + 130, 120, 170, 64, kWhite, {"Guests use their", "own Wi-Fi"});
  wifi->SetBalloonPoint(bpBottomLeft);
  wifi->Font()->SetStyle(fsItalic);
  return d.Write(dir + "/Network1.vlmx");
}

// Two sites joined over a wide-area link, with a backbone bus and junction points.
bool Network2(const QString& dir) {
  Doc d;
  d.Label(40, 16, 800, 30, {"Head office and branch"}, 14, fsBold, kNavy);
  auto* hq = d.Solid<TRectangle>(40, 60, 330, 340, kPaleGrey);
  hq->SetShadowSize(0);
  hq->Pen()->SetColor(kGrey);
  d.Label(50, 66, 310, 20, {"Head office"}, 10, fsBold, kGrey);
  auto* branch = d.Solid<TRectangle>(570, 60, 250, 340, kPaleGrey);
  branch->SetShadowSize(0);
  branch->Pen()->SetColor(kGrey);
  d.Label(580, 66, 230, 20, {"Branch"}, 10, fsBold, kGrey);
  auto* wan = d.Solid<TPolygon>(400, 150, 140, 110, kPaleBlue);
  wan->SetButtonCount(6);
  wan->SetRegular(true);
  d.Label(400, 150, 140, 110, {"WAN"}, 11, fsBold, kNavy);

  auto* hqRouter = d.Solid<TRectangle>(220, 180, 110, 40, kPaleYellow, {"Router"});
  auto* brRouter = d.Solid<TRectangle>(640, 180, 110, 40, kPaleYellow, {"Router"});
  d.Connect<TBezier>(hqRouter, wan, false, 2, kBlue);
  d.Connect<TBezier>(wan, brRouter, false, 2, kBlue);

  // The head office's backbone: a bus with a junction per machine.
  const QImage pc = ComputerIcon();
  const int busY = 290;
  auto* busLeft = d.Point(70, busY);
  auto* busRight = d.Point(275, busY);
  d.Connect<TLine>(busLeft, busRight, false, 3, kNavy);
  for (int i = 0; i < 3; ++i) {
    auto* tap = d.Point(100 + i * 70, busY);
    auto* pic = d.Picture(100 + i * 70, 342, pc, QStringLiteral("computer"));
    d.Connect<TLine>(tap, pic, false, 1, kNavy);
  }
  d.Connect<TLine>(hqRouter, busRight, false, 2, kNavy);
  auto* server = d.Picture(70, 146, ServerIcon(), QStringLiteral("server"));
  d.Connect<TLine>(server, busLeft, false, 1, kNavy);
  d.Label(92, 136, 60, 20, {"Server"});

  // The branch: a computer and a printer.
  auto* brPc = d.Picture(625, 322, pc, QStringLiteral("computer"));
  auto* brPrinter = d.Picture(755, 322, PrinterIcon(), QStringLiteral("printer"));
  for (TPic* p : {brPc, brPrinter}) {
    auto* z = d.Connect<TZLine>(brRouter, p, false, 1, kNavy);
    z->SetZOrientation(oVertical);
    z->SetAutoCenter(true);
  }
  // A backup link that is planned: so far attached at the head office only.
  auto* planned =
      d.Line<TBezier>({TPoint(205, 400), TPoint(260, 480), TPoint(600, 490), TPoint(695, 415)}, 2, kGrey);
  planned->Pen()->SetStyle(psDash);
  planned->SetArrow2(true);
  planned->SetConnection1(hq);
  d.Label(370, 440, 200, 20, {"planned backup line"}, 9, fsItalic, kGrey);
  return d.Write(dir + "/Network2.vlmx");
}

// A bar chart of rectangles on drawn axes, with a trend curve.
bool Charts1(const QString& dir) {
  Doc d;
  d.Label(40, 16, 640, 30, {"Sales per quarter (units)"}, 14, fsBold, kNavy);
  const int x0 = 90, y0 = 400;  // the origin of the axes
  d.Line<TLine>({TPoint(x0, y0), TPoint(x0 + 520, y0)}, 2)->SetArrow2(true);
  d.Line<TLine>({TPoint(x0, y0), TPoint(x0, 60)}, 2)->SetArrow2(true);
  for (int v = 100; v <= 300; v += 100) {
    const int y = y0 - v;
    auto* grid = d.Line<TLine>({TPoint(x0 + 1, y), TPoint(x0 + 500, y)}, 1, kSilver);
    grid->Pen()->SetStyle(psDot);
    d.Label(x0 - 50, y - 10, 42, 20, {QString::number(v)});
  }
  const int values[4] = {180, 240, 210, 300};
  const TColor colours[4] = {kBlue, kGreen, kOrange, kRed};
  const char* quarters[4] = {"Q1", "Q2", "Q3", "Q4"};
  std::vector<TPoint> tops;
  for (int i = 0; i < 4; ++i) {
    const int left = x0 + 40 + i * 120;
    auto* bar =
        d.Solid<TRectangle>(left, y0 - values[i], 70, values[i], colours[i], {QString::number(values[i])});
    bar->Font()->SetColor(kWhite);
    bar->Font()->SetStyle(fsBold);
    d.Label(left, y0 + 8, 70, 20, {quarters[i]}, 10, fsBold);
    tops.push_back(TPoint(left + 35, y0 - values[i] - 20));
  }
  // The trend: a free Bezier through the tops of the bars.
  auto* trend =
      d.Line<TBezier>({tops[0], TPoint(tops[0].X + 50, tops[0].Y - 40), TPoint(tops[1].X - 50, tops[1].Y),
                       tops[1], TPoint(tops[1].X + 50, tops[1].Y), TPoint(tops[2].X - 50, tops[2].Y), tops[2],
                       TPoint(tops[2].X + 50, tops[2].Y), TPoint(tops[3].X - 50, tops[3].Y + 20), tops[3]},
                      2, kPurple);
  trend->SetArrow2(true);
  trend->Pen()->SetStyle(psDash);
  d.Label(x0 + 10, tops[0].Y - 70, 50, 20, {"trend"}, 9, fsItalic, kPurple);
  auto* toTrend =
      d.Line<TLLine>({TPoint(x0 + 62, tops[0].Y - 60), TPoint(tops[0].X - 4, tops[0].Y - 6)}, 1, kPurple);
  toTrend->SetOrientation(oHorizontal);
  toTrend->SetArrow2(true);
  // A callout for the best quarter on a free Z line.
  d.Label(x0 + 540, 56, 110, 24, {"best quarter"}, 9, fsItalic, kDarkRed);
  auto* callout = d.Line<TZLine>(
      {TPoint(x0 + 560, 78), TPoint(x0 + 560, 90), TPoint(x0 + 480, 90), TPoint(x0 + 480, 100)}, 1, kDarkRed);
  callout->SetZOrientation(oVertical);
  callout->SetArrow2(true);
  auto* total = d.Solid<TRectangle>(x0 + 540, y0 - 60, 110, 44, kPaleYellow, {"Year: 930"});
  total->Font()->SetStyle(fsBold);
  return d.Write(dir + "/Charts1.vlmx");
}

// A pie chart of arcs with a legend, and a curved title.
bool Charts2(const QString& dir) {
  Doc d;
  auto* title = d.Line<TTextBezier>({TPoint(110, 130), TPoint(170, 50), TPoint(330, 50), TPoint(390, 130)});
  title->SetText(QStringLiteral("Where the time goes"));
  title->Font()->SetName(QStringLiteral("Tahoma"));
  title->Font()->SetSize(16);
  title->Font()->SetStyle(fsBold);
  title->Font()->SetColor(kNavy);

  struct Slice {
    const char* name;
    int percent;
    TColor colour;
  };
  const Slice slices[5] = {{"Meetings", 30, kBlue},
                           {"Writing code", 35, kGreen},
                           {"Reviews", 15, kOrange},
                           {"E-mail", 12, kRed},
                           {"Coffee", 8, kPurple}};
  const int left = 90, top = 150, size = 320;
  int angle = 90;
  for (int i = 0; i < 5; ++i) {
    const int sweep = slices[i].percent * 360 / 100;
    auto* arc = d.Solid<TArc>(left, top, size, size, slices[i].colour);
    arc->SetRegular(true);
    arc->SetAngle1(angle);
    arc->SetAngle2(angle + sweep);
    arc->SetShadowSize(3);
    arc->Pen()->SetColor(kWhite);
    arc->Pen()->SetWidth(2);
    angle += sweep;
  }
  for (int i = 0; i < 5; ++i) {
    const int y = 200 + i * 40;
    d.Solid<TRectangle>(480, y, 24, 24, slices[i].colour)->SetShadowSize(0);
    d.Label(514, y, 150, 24, {QStringLiteral("%1  %2%").arg(slices[i].name).arg(slices[i].percent)}, 10)
        ->SetLeft(514);
  }
  // A star marks the biggest share; its pointer is attached to the star and ends on the slice.
  auto* star = d.Solid<TStar>(540, 430, 90, 90, kPaleYellow);
  star->SetButtonCount(10);
  d.Label(640, 460, 140, 30, {"most of the week", "is spent coding"}, 9, fsItalic);
  auto* pointer =
      d.Line<TBezier>({TPoint(560, 470), TPoint(500, 440), TPoint(420, 420), TPoint(340, 400)}, 1, kGrey);
  pointer->SetArrow2(true);
  pointer->SetConnection1(star);
  d.Label(40, 520, 600, 20, {"One week of a developer, in per cent of the working hours"}, 9, fsItalic,
          kGrey);
  return d.Write(dir + "/Charts2.vlmx");
}

// A project road map: block arrows for the phases, a star for the launch, a band for the
// time line, a cloud of risks and a speech balloon.
bool Diagram1(const QString& dir) {
  Doc d;
  d.Label(40, 16, 760, 30, {"Project road map"}, 14, fsBold, kNavy);
  const char* phases[4] = {"Plan", "Design", "Build", "Test"};
  const TColor colours[4] = {kPaleBlue, kPaleGreen, kPaleYellow, kPaleOrange};
  const QStringList deliverables[4] = {
      {"Goals and", "budget"}, {"Drawings and", "prototypes"}, {"Working", "product"}, {"Test report"}};
  for (int i = 0; i < 4; ++i) {
    const int left = 40 + i * 155;
    auto* arrow = d.Solid<TSolidArrow>(left, 70, 150, 70, colours[i]);
    d.Label(left + 10, 94, 100, 22, {phases[i]}, 11, fsBold);
    // Centred under the point where the arrow's shaft takes a line.
    const int x = d.SidePoint(arrow, qcBottom).X;
    auto* result = d.Solid<TRectangle>(x - 55, 180, 110, 50, kWhite, deliverables[i]);
    auto* l = d.Connect<TZLine>(arrow, result, true, 1, kGrey);
    l->SetZOrientation(oVertical);
    l->SetAutoCenter(true);
    l->Pen()->SetStyle(psDot);
  }
  auto* launch = d.Solid<TStar>(670, 50, 120, 120, kOrange);
  launch->SetButtonCount(16);
  d.Label(650, 175, 160, 22, {"Launch!"}, 12, fsBold, kDarkRed);

  // The time line: a thick band under the phases.
  auto* band = d.Line<TSolidBezier>({TPoint(50, 300), TPoint(300, 270), TPoint(520, 330), TPoint(760, 290)},
                                    26, kPurple);
  band->SetColor(kPaleLilac);
  band->SetBorderWidth(2);
  band->SetShadowSize(0);
  d.Label(250, 326, 300, 20, {"six months from start to launch"}, 9, fsItalic, kPurple);

  auto* risk = d.Solid<TRandomPoly>(40, 380, 190, 110, kPalePink);
  Doc::Outline(risk, {TPoint(60, 420), TPoint(90, 388), TPoint(140, 396), TPoint(180, 382), TPoint(220, 410),
                      TPoint(214, 460), TPoint(170, 486), TPoint(110, 478), TPoint(64, 470)});
  d.Label(40, 380, 190, 110, {"Risks"}, 12, fsBold, kDarkRed);
  auto* list = d.Solid<TRectangle>(
      300, 396, 230, 76, kPaleGrey,
      {"Late parts from suppliers", "Staff on holiday in August", "Changing requirements"});
  list->SetCentered(false);
  d.Connect<TLine>(risk, list, true, 1, kDarkRed);
  auto* balloon = d.Solid<TEllipse>(590, 380, 200, 80, kWhite, {"Every phase ends", "with a review"});
  balloon->SetBalloonPoint(bpTopLeft);
  balloon->Font()->SetStyle(fsItalic);
  return d.Write(dir + "/Diagram1.vlmx");
}

// A mind map: curved connectors round a central idea, with shapes of every kind as topics.
bool Diagram2(const QString& dir) {
  Doc d;
  auto* centre = d.Solid<TEllipse>(300, 230, 200, 100, kPaleYellow, {"Holiday trip"});
  centre->Font()->SetSize(14);
  centre->Font()->SetStyle(fsBold);
  auto* arch = d.Line<TTextBezier>({TPoint(330, 215), TPoint(360, 180), TPoint(440, 180), TPoint(470, 215)});
  arch->SetText(QStringLiteral("plan it together"));
  arch->Font()->SetName(QStringLiteral("Tahoma"));
  arch->Font()->SetSize(10);
  arch->Font()->SetColor(kPurple);

  auto* travel = d.Solid<TRectangle>(60, 70, 150, 60, kPaleBlue, {"Travel", "train or car?"});
  travel->SetRounded(true);
  auto* stay = d.Solid<TDiamond>(590, 50, 170, 100, kPaleGreen, {"Where to", "stay?"});
  auto* pack = d.Solid<TPolygon>(60, 400, 140, 110, kPaleOrange);
  pack->SetButtonCount(8);
  pack->SetRegular(true);
  d.Label(60, 400, 140, 110, {"Packing", "list"}, 10, fsBold);
  auto* budget = d.Solid<TStar>(610, 390, 130, 130, kPalePink);
  budget->SetButtonCount(14);
  d.Label(610, 390, 130, 130, {"Budget"}, 10, fsBold);
  auto* trips = d.Solid<TRandomPoly>(320, 430, 160, 90, kPaleLilac);
  Doc::Outline(trips, {TPoint(330, 470), TPoint(350, 440), TPoint(400, 436), TPoint(450, 444),
                       TPoint(474, 476), TPoint(456, 506), TPoint(400, 514), TPoint(344, 504)});
  d.Label(320, 430, 160, 90, {"Day trips"}, 10, fsBold);
  for (TSolid* topic : std::initializer_list<TSolid*>{travel, stay, pack, budget, trips})
    d.Connect<TBezier>(centre, topic, false, 3, kGreen);

  // Notes: texts take no lines, so the lines that point at them hang free at that end.
  d.Label(20, 180, 180, 40, {"tickets are cheaper", "when booked early"}, 9, fsItalic, kGrey);
  auto* z =
      d.Line<TZLine>({TPoint(135, 130), TPoint(135, 150), TPoint(110, 150), TPoint(110, 176)}, 1, kGrey);
  z->SetZOrientation(oVertical);
  z->SetConnection1(travel);
  d.Label(710, 180, 150, 40, {"Book before", "the end of March!"}, 9, fsItalic, kDarkRed);
  auto* l = d.Line<TLLine>({TPoint(762, 100), TPoint(785, 180)}, 1, kDarkRed);
  l->SetOrientation(oHorizontal);
  l->SetConnection1(stay);
  d.Label(40, 540, 200, 20, {"passports, chargers, maps"}, 9, fsItalic, kGrey);
  auto* p = d.Line<TLine>({TPoint(130, 510), TPoint(130, 538)}, 1, kGrey);
  p->SetConnection1(pack);
  return d.Write(dir + "/Diagram2.vlmx");
}

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_examples FOLDER\n");
    return 2;
  }
  RegisterBundledFonts();
  RegisterGlyphonClasses();
  QTemporaryDir pictures;
  g_pictureDir = pictures.path();
  const QString dir = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(dir);
  bool ok = true;
  for (auto make : {Charts1, Charts2, Diagram1, Diagram2, Flowchart, Hierarchy, Network1, Network2})
    ok = make(dir) && ok;
  return ok ? 0 : 1;
}
