#include "textboxes.h"

#include <QMetaEnum>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>

#include "geometry.h"
#include "proptext.h"

namespace {

constexpr double kPi = std::numbers::pi;

// The text height of a row: the same measure for every layout.
const QString kRowSample = QStringLiteral("Yy");

// A layout step that cannot be computed (a diamond too flat to have row widths).
struct ELayoutError {};

double Radians(int degrees) { return degrees * kPi / 180; }

// The padding as layouts use it: any value can be set, but sums of it with coordinates and
// pen widths must stay within the integers.
int SafePadding(const TSolidWithText* Obj) { return std::clamp(Obj->Padding(), -kMaxDocCoordinate, kMaxDocCoordinate); }

int TruncClamped(double v) {
  if (std::isnan(v)) throw ELayoutError();
  if (v <= std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  if (v >= std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  return Trunc(v);
}

// Row height, pen width and the inset of the text from the outline, from the canvas the
// text is laid out on.
struct TRowMetrics {
  int H = 0;
  int PenW = 0;
  int Inset = 0;
};

TRowMetrics RowMetrics(TCanvas* Canvas, int Padding) {
  TRowMetrics m;
  m.H = Canvas->TextHeight(kRowSample);
  m.PenW = Canvas->Pen()->Width();
  m.Inset = Padding + m.PenW / 2 + m.PenW % 2;
  return m;
}

// Counts rows for the shapes whose row widths depend on the row: the block grows about the
// centre, so its lower edge moves down half a row for every row counted.
struct TRowCount {
  int n = 0;
  int Sum = 0;
  void Add(int& Y, int H) {
    ++n;
    Sum += H;
    if (n % 2 == 1) Y += H;
  }
};

// First estimate of a centred block's height: every piece cut at Width(Y) counts one row,
// also when nothing fitted (the text then stays for the next row).
int EstimateBlockHeight(TCanvas* Canvas, const QStringList& Lines, int Y, int H,
                        const std::function<bool(int)>& Fits, const std::function<bool(int, int&)>& Width) {
  TRowCount rows;
  for (const QString& line : Lines) {
    if (!Fits(Y)) break;
    if (line.isEmpty()) {
      rows.Add(Y, H);
      continue;
    }
    QString piece = line, rest;
    int w = 0;
    while (!piece.isEmpty() && Fits(Y) && Width(Y, w)) {
      BreakTextLine(Canvas, piece, rest, w);
      rows.Add(Y, H);
      piece = rest;
    }
  }
  return rows.Sum;
}

void PaintPieces(TCanvas* Canvas, const std::vector<TTextPiece>& Pieces, bool Turned,
                 const std::function<void(int, int, const QString&)>& TurnedTextOut) {
  for (const TTextPiece& p : Pieces) {
    if (Turned)
      TurnedTextOut(p.X, p.Y, p.Text);
    else
      Canvas->TextOut(p.X, p.Y, p.Text);
  }
}

// Layouts are measured on a canvas that carries the object's font and pen, as drawing does.
template <class T>
std::vector<TTextPiece> MeasuredLayout(T* Obj, const QStringList& Lines) {
  TCanvas canvas;
  canvas.Font()->Assign(Obj->Font());
  canvas.Pen()->Assign(Obj->Pen());
  return Obj->LayoutStrings(&canvas, Lines);
}

// Row height, widest line, line count and the space around the text for fitting a box to it.
struct TTextExtent {
  int H = 0;
  int W = 0;
  int N = 0;
  int E = 0;
};

TTextExtent MeasureText(TSolidWithText* Obj) {
  TCanvas canvas;
  canvas.Font()->Assign(Obj->Font());
  TTextExtent t;
  t.H = canvas.TextHeight(kRowSample);
  for (const QString& line : Obj->Strings()->List()) t.W = std::max(t.W, canvas.TextWidth(line));
  t.N = Obj->Strings()->Count();
  t.E = Obj->Margin() + Obj->Pen()->Width() / 2 + SafePadding(Obj) + 1;
  return t;
}

// Where the line from the centre M towards P leaves the four-point outline in Btn[2..5]:
// one of the two outline edges at the outline point nearest to P.
TPoint OutlineEdgePt(const std::vector<TPoint>& Btn, TPoint M, TPoint P) {
  const std::vector<TPoint> outline(Btn.begin() + 2, Btn.begin() + 6);
  const int k = 2 + NearestPtIndex(outline, P);
  const bool horizontalPair = k == 2 || k == 4;
  const TPoint K = Btn[k];
  const TPoint N1 = horizontalPair ? Btn[3] : Btn[2];
  const TPoint N2 = horizontalPair ? Btn[5] : Btn[4];
  TPoint Q;
  IntersectLines(M, P, K, N1, Q);
  if (!PtInSegmentRect(Q, K, N1)) IntersectLines(M, P, K, N2, Q);
  // An outline squeezed to a sliver, away from the centre, meets the line nearly parallel
  // and far off; a point beyond the outline's own extent is no point of it, so the end
  // stays at the nearest corner instead.
  const auto [xl, xr] = std::minmax({Btn[2].X, Btn[3].X, Btn[4].X, Btn[5].X});
  const auto [yt, yb] = std::minmax({Btn[2].Y, Btn[3].Y, Btn[4].Y, Btn[5].Y});
  if (Q.X < xl || Q.X > xr || Q.Y < yt || Q.Y > yb) return K;
  return Q;
}

}  // namespace

// ---- shared helpers ----

const TStrings* DefaultTextLines() {
  static TStrings lines;
  if (lines.Count() == 0) lines.Add(QStringLiteral("Text Object"));
  return &lines;
}

bool BreakTextLine(TCanvas* Canvas, QString& Piece, QString& Rest, int MaxWidth) {
  Rest.clear();
  if (Piece.isEmpty()) return true;
  const int len = static_cast<int>(Piece.size());
  const int fit = Canvas ? Canvas->TextFitCount(Piece, MaxWidth) : -1;
  if (fit < 0) {
    Piece.clear();
    return false;
  }
  if (fit >= len) return true;
  if (fit == 0) {
    Rest = Piece;
    Piece.clear();
    return false;
  }
  // Break after the last space or control character among those that fit (k counts characters).
  int k = fit;
  while (k > 0 && Piece.at(k - 1).unicode() > 32) --k;
  if (k == 0) k = fit;
  int restStart = k;
  while (restStart < len - 1 && Piece.at(restStart) == QLatin1Char(' ')) ++restStart;
  Rest = Piece.mid(restStart);
  Piece.truncate(k);
  while (!Piece.isEmpty() && Piece.back() == QLatin1Char(' ')) Piece.chop(1);
  return true;
}

bool EllipsePtAtAngle(int A, int Bv, double Phi, TPoint& Pt) {
  // Directions come in single precision: the float nearest to 2 pi lies just above it.
  constexpr double kTwoPi = static_cast<double>(static_cast<float>(2 * kPi));
  if (Bv == 0 || !(Phi >= 0 && Phi <= kTwoPi)) return false;
  const int quadrant = Phi > 3 * kPi / 2 ? 4 : Phi > kPi ? 3 : Phi > kPi / 2 ? 2 : 1;
  const double t = std::atan(std::tan(Phi) * A / Bv);
  int x = std::abs(Round(A * std::cos(t)));
  int y = std::abs(Round(Bv * std::sin(t)));
  if (quadrant == 2 || quadrant == 3) x = -x;
  if (quadrant == 1 || quadrant == 2) y = -y;
  Pt = TPoint(x, y);
  return true;
}

bool EllipseHalfWidthAt(int A, int Bv, int Dist, int& HalfWidth) {
  if (A == 0 || Bv == 0 || Dist >= Bv) return false;
  const double r = static_cast<double>(Dist) / Bv;
  const double q = 1 - r * r;
  if (q < 0) return false;
  HalfWidth = Round(std::sqrt(q) * A);
  return true;
}

int NearestPtIndex(const std::vector<TPoint>& Points, TPoint P) {
  int best = -1;
  int64_t bestD = 0;
  for (size_t i = 0; i < Points.size(); ++i) {
    const int64_t dx = static_cast<int64_t>(Points[i].X) - P.X, dy = static_cast<int64_t>(Points[i].Y) - P.Y;
    const int64_t d = dx * dx + dy * dy;
    if (best < 0 || d < bestD) {
      best = static_cast<int>(i);
      bestD = d;
    }
  }
  return best;
}

bool PtInSegmentRect(TPoint Q, TPoint S, TPoint T) {
  const auto within = [](int q, int s, int t) {
    return s == t || (q >= std::min(s, t) && q <= std::max(s, t));
  };
  return within(Q.X, S.X, T.X) && within(Q.Y, S.Y, T.Y);
}

TPoint RoundCornerPt(TPoint P, TPoint Q, TPoint C, int R, bool RightCrossing) {
  if (Q.X == P.X) return P;
  const double F = static_cast<double>(Q.Y - P.Y) / (Q.X - P.X);
  const double G = P.Y - F * P.X;
  const double a = 1 + F * F;
  const double b = 2 * F * (G - C.Y) - 2.0 * C.X;
  const double c = (G - C.Y) * (G - C.Y) + static_cast<double>(C.X) * C.X - static_cast<double>(R) * R;
  const double disc = b * b - 4 * a * c;
  if (disc < 0) return P;
  const double root = std::sqrt(disc);
  const double x = RightCrossing ? (-b + root) / (2 * a) : (-b - root) / (2 * a);
  return TPoint(Round(x), Round(G + F * x));
}

// ---- TRectangle ----

TRectangle::TRectangle(QObject* owner) : TSolidWithText(owner) {
  SetBtnCount(6);
  fCentered = true;
  SetPadding(4);
  UpdateOutlinePts();
  SaveSizeInfo();
}

void TRectangle::SetCentered(bool Value) {
  if (Value == fCentered) return;
  fCentered = Value;
  UpdateNeeded();
}

void TRectangle::SetRounded(bool Value) {
  if (SavedInfo.AngleInDegrees != 0 || Value == fRounded) return;
  fRounded = Value;
  // Attached line ends sit on the outline, which the corners change.
  if (ConnectorList() && !ConnectorList()->isEmpty())
    ResizeNeeded();
  else
    UpdateNeeded();
}

void TRectangle::UpdateOutlinePts() {
  const TPoint B0 = BtnPoints[0], B1 = BtnPoints[1];
  BtnPoints[2] = B0;
  BtnPoints[3] = TPoint(B1.X, B0.Y);
  BtnPoints[4] = B1;
  BtnPoints[5] = TPoint(B0.X, B1.Y);
  if (SavedInfo.AngleInDegrees != 0) RotatePts(BtnPoints, 2, MidPt(B0, B1), Radians(Angle()));
}

QStringList TRectangle::DrawnLines() const { return Strings()->List(); }

std::vector<TTextPiece> TRectangle::LayoutStrings(TCanvas* Canvas, const QStringList& Lines) {
  std::vector<TTextPiece> pieces;
  const TRowMetrics m = RowMetrics(Canvas, SafePadding(this));
  if (m.H <= 0) return pieces;
  const TPoint B0 = BtnPoints[0], B1 = BtnPoints[1];
  const int CX = (B0.X + B1.X) / 2;
  const int Bottom = B1.Y - m.H - m.Inset;
  const int MaxW = B1.X - B0.X - 2 * m.Inset;

  // One pass over the lines from Y; returns where it ended. Rows stop at the first row that
  // cannot hold a single character.
  const auto pass = [&](int Y, std::vector<TTextPiece>* out) {
    for (const QString& line : Lines) {
      if (line.isEmpty()) {
        Y += m.H;
      } else {
        QString piece = line, rest;
        while (!piece.isEmpty() && Y < Bottom) {
          if (!BreakTextLine(Canvas, piece, rest, MaxW)) return Y;
          if (out && !piece.isEmpty()) {
            const int X = fCentered ? CX - Canvas->TextWidth(piece) / 2 : B0.X + SafePadding(this) + m.PenW;
            out->push_back({piece, X, Y});
          }
          Y += m.H;
          piece = rest;
        }
      }
      if (Y >= Bottom) break;
    }
    return Y;
  };

  const int Yend = pass(B0.Y + SafePadding(this), nullptr);
  const int Free = B1.Y - m.Inset - Yend;
  pass(Free > 1 ? B0.Y + m.Inset + Free / 2 : B0.Y + m.Inset, &pieces);
  return pieces;
}

std::vector<TTextPiece> TRectangle::TextLayout() { return MeasuredLayout(this, DrawnLines()); }

void TRectangle::DrawStrings(TCanvas* Canvas, const QStringList& Lines) {
  PaintPieces(Canvas, LayoutStrings(Canvas, Lines), SavedInfo.AngleInDegrees != 0,
              [&](int X, int Y, const QString& Text) { TextOutRotated(Canvas, X, Y, Text); });
}

void TRectangle::DrawObject(TCanvas* Canvas, bool IsShadow) {
  const TPoint B2 = BtnPoints[2], B4 = BtnPoints[4];
  if (!fRounded || SavedInfo.AngleInDegrees != 0) {
    Canvas->Polygon({BtnPoints[2], BtnPoints[3], BtnPoints[4], BtnPoints[5]});
  } else {
    // The corner radius is a quarter of the shorter side.
    const int E = std::min(B4.X - B2.X, B4.Y - B2.Y) / 2;
    Canvas->RoundRect(B2.X, B2.Y, B4.X, B4.Y, E, E);
  }
  if (!IsShadow && Strings()->Count() > 0) DrawStrings(Canvas, Strings()->List());
}

void TRectangle::DoBtnMove(int BtnIdx, TPoint NewPt) {
  TSolidWithText::DoBtnMove(BtnIdx, NewPt);
  UpdateOutlinePts();
}

TPoint TRectangle::ClosestScreenPt(TPoint FromScreenPt) {
  const TPoint P = ScreenToClient(FromScreenPt);
  const TPoint M = ObjectMidPoint();
  TPoint Q = OutlineEdgePt(BtnPoints, M, P);
  if (fRounded) {
    const TPoint B0 = BtnPoints[0], B1 = BtnPoints[1];
    const int R = std::min(B1.X - B0.X, B1.Y - B0.Y) / 4;
    const bool top = Q.Y<B0.Y + R, bottom = Q.Y> B1.Y - R;
    if (Q.X < B0.X + R) {
      if (top)
        Q = RoundCornerPt(Q, M, TPoint(B0.X + R, B0.Y + R), R, false);
      else if (bottom)
        Q = RoundCornerPt(Q, M, TPoint(B0.X + R, B1.Y - R), R, false);
    } else if (Q.X > B1.X - R) {
      if (top)
        Q = RoundCornerPt(Q, M, TPoint(B1.X - R, B0.Y + R), R, true);
      else if (bottom)
        Q = RoundCornerPt(Q, M, TPoint(B1.X - R, B1.Y - R), R, true);
    }
  }
  return ClientToScreen(Q);
}

bool TRectangle::ResizeObjectToFitText() {
  const TTextExtent t = MeasureText(this);
  if (t.N == 0) return false;
  SetBounds(Left(), Top(), t.W + 2 * t.E, t.H * t.N + 2 * t.E);
  return true;
}

void TRectangle::Rotate(int degrees) {
  TSolidWithText::Rotate(degrees);
  // Rounded corners exist only upright; turning back does not bring them back.
  if (SavedInfo.AngleInDegrees != 0) fRounded = false;
  UpdateOutlinePts();
}

void TRectangle::SaveToPropStrings() {
  TSolidWithText::SaveToPropStrings();
  AddPropString(QStringLiteral("Centered"), BoolToPropText(fCentered));
  if (fRounded) AddPropString(QStringLiteral("Rounded"), BoolToPropText(true));
}

// ---- TText ----

TText::TText(QObject* owner) : TRectangle(owner) {
  SetPadding(0);
  SetShadowSize(-1);
  SaveSizeInfo();
  fCanConnect = false;
}

void TText::SetStrings(TStrings* Value) {
  TSolidWithText::SetStrings(Value);
  ResizeObjectToFitText();
}

QStringList TText::DrawnLines() const {
  return Strings()->Count() > 0 ? Strings()->List() : DefaultTextLines()->List();
}

void TText::DrawObject(TCanvas* Canvas, bool IsShadow) {
  // No outline: the text alone, and in the shadow pass the text in the shadow colour.
  // The brush style is put back so the next object drawn on a shared canvas is filled.
  const TBrushStyle brushStyle = Canvas->Brush()->Style();
  Canvas->Brush()->SetStyle(bsClear);
  const TColor fontColor = Canvas->Font()->Color();
  if (IsShadow) Canvas->Font()->SetColor(ColorShadow());
  DrawStrings(Canvas, DrawnLines());
  Canvas->Font()->SetColor(fontColor);
  Canvas->Brush()->SetStyle(brushStyle);
}

// ---- TDiamond ----

TDiamond::TDiamond(QObject* owner) : TSolidWithText(owner) {
  SetBtnCount(6);
  UpdateOutlinePts();
  SaveSizeInfo();
}

void TDiamond::UpdateOutlinePts() {
  const TPoint B0 = BtnPoints[0], B1 = BtnPoints[1];
  const TPoint C = MidPt(B0, B1);
  BtnPoints[2] = TPoint(B0.X, C.Y);
  BtnPoints[3] = TPoint(C.X, B0.Y);
  BtnPoints[4] = TPoint(B1.X, C.Y);
  BtnPoints[5] = TPoint(C.X, B1.Y);
  if (SavedInfo.AngleInDegrees != 0) RotatePts(BtnPoints, 2, C, Radians(Angle()));
}

std::vector<TTextPiece> TDiamond::LayoutStrings(TCanvas* Canvas, const QStringList& Lines) {
  std::vector<TTextPiece> pieces;
  const TRowMetrics m = RowMetrics(Canvas, SafePadding(this));
  if (m.H <= 0) return pieces;
  const TPoint B0 = BtnPoints[0], B1 = BtnPoints[1];
  const int H = m.H, Pad = SafePadding(this);
  const int CX = (B0.X + B1.X) / 2, CY = (B0.Y + B1.Y) / 2;
  const int W0 = B1.X - B0.X - 2 * m.Inset;
  const int Bottom = B1.Y - m.Inset;

  // The usable width of a row: at its top edge in the upper half, at its bottom edge in the
  // lower half.
  const auto scaled = [&](int64_t span, int divisor) {
    if (divisor == 0) throw ELayoutError();
    return TruncClamped(static_cast<double>(span * W0) / divisor);
  };
  const auto lowerWidth = [&](int Y) { return scaled(int64_t(B1.Y) - Y - H - Pad, B1.Y - CY - Pad); };
  const auto rowWidth = [&](int Y) {
    return Y < CY ? scaled(int64_t(Y) - B0.Y - Pad, CY - B0.Y - Pad) : lowerWidth(Y);
  };

  // A row too narrow for one character stays empty and the text moves on to the next row.
  const auto pass = [&](int Y, std::vector<TTextPiece>* out) {
    for (const QString& line : Lines) {
      if (line.isEmpty()) {
        Y += H;
      } else {
        QString piece = line, rest;
        while (!piece.isEmpty() && Y < Bottom - H) {
          BreakTextLine(Canvas, piece, rest, rowWidth(Y));
          if (out && !piece.isEmpty()) out->push_back({piece, CX - Canvas->TextWidth(piece) / 2, Y});
          Y += H;
          piece = rest;
        }
      }
      if (Y >= Bottom - H) break;
    }
    return Y;
  };

  try {
    const int Sum = EstimateBlockHeight(
        Canvas, Lines, CY - H / 2, H, [&](int Y) { return Y + H < Bottom; },
        [&](int Y, int& w) {
          w = lowerWidth(Y);
          return true;
        });
    const int Y0 = CY - Sum / 2;
    const int G = pass(Y0, nullptr) - Y0;
    pass(CY - G / 2, &pieces);
  } catch (const ELayoutError&) {
    // The rows placed so far stay; the outline is drawn in any case.
  }
  return pieces;
}

std::vector<TTextPiece> TDiamond::TextLayout() { return MeasuredLayout(this, Strings()->List()); }

void TDiamond::DrawStrings(TCanvas* Canvas, const QStringList& Lines) {
  PaintPieces(Canvas, LayoutStrings(Canvas, Lines), SavedInfo.AngleInDegrees != 0,
              [&](int X, int Y, const QString& Text) { TextOutRotated(Canvas, X, Y, Text); });
}

void TDiamond::DrawObject(TCanvas* Canvas, bool IsShadow) {
  Canvas->Polygon({BtnPoints[2], BtnPoints[3], BtnPoints[4], BtnPoints[5]});
  if (!IsShadow && Strings()->Count() > 0) DrawStrings(Canvas, Strings()->List());
}

void TDiamond::DoBtnMove(int BtnIdx, TPoint NewPt) {
  TSolidWithText::DoBtnMove(BtnIdx, NewPt);
  UpdateOutlinePts();
}

TPoint TDiamond::ClosestScreenPt(TPoint FromScreenPt) {
  return ClientToScreen(OutlineEdgePt(BtnPoints, ObjectMidPoint(), ScreenToClient(FromScreenPt)));
}

bool TDiamond::ResizeObjectToFitText() {
  const TTextExtent t = MeasureText(this);
  SetBounds(Left(), Top(), 2 * t.W + 2 * t.E, 2 * t.H * (t.N + 1) + 2 * t.E);
  return true;
}

void TDiamond::Rotate(int degrees) {
  TSolidWithText::Rotate(degrees);
  UpdateOutlinePts();
}

// ---- TEllipse ----

TEllipse::TEllipse(QObject* owner) : TSolidWithText(owner) {
  SetBtnCount(15);
  UpdateOutlinePts();
  SaveSizeInfo();
  fBalloonPoint = bpNone;
  fRegular = false;
}

void TEllipse::SetBalloonPoint(TBalloonPoint Value) {
  if (SavedInfo.AngleInDegrees != 0) Value = bpNone;
  if (Value == fBalloonPoint) return;
  fBalloonPoint = Value;
  UpdateNeeded();
}

void TEllipse::SetRegular(bool Value) {
  if (Value == fRegular) return;
  fRegular = Value;
  if (!Value) return;
  BtnPoints[1].Y = BtnPoints[0].Y + (BtnPoints[1].X - BtnPoints[0].X);
  SavedInfo.AngleInDegrees = 0;
  UpdateOutlinePts();
  ResizeNeeded();
}

void TEllipse::SetAngle(int Value) {
  // Any non-zero angle drops the pointer first, a circle's too (which then ignores the turn).
  if (NormalizeDegrees(Value) != 0) SetBalloonPoint(bpNone);
  TSolidWithText::SetAngle(Value);
}

void TEllipse::UpdateOutlinePts() {
  // Four cubic Bezier arcs through the box one pixel inside button 1, as the filled ellipse
  // covers it.
  const int L = BtnPoints[0].X, T = BtnPoints[0].Y, R = BtnPoints[1].X - 1, D = BtnPoints[1].Y - 1;
  const int CX = L + (R - L) / 2, CY = T + (D - T) / 2;
  constexpr double kFactor = static_cast<double>(0.27614236f);
  const int KX = Round((R - L) * kFactor), KY = Round((D - T) * kFactor);
  const TPoint pts[13] = {{L, CY},      {L, CY - KY}, {CX - KX, T}, {CX, T},      {CX + KX, T},
                          {R, CY - KY}, {R, CY},      {R, CY + KY}, {CX + KX, D}, {CX, D},
                          {CX - KX, D}, {L, CY + KY}, {L, CY}};
  std::copy(std::begin(pts), std::end(pts), BtnPoints.begin() + 2);
  if (SavedInfo.AngleInDegrees != 0) RotatePts(BtnPoints, 2, TPoint(CX, CY), Radians(Angle()));
}

std::vector<TTextPiece> TEllipse::LayoutStrings(TCanvas* Canvas, const QStringList& Lines) {
  std::vector<TTextPiece> pieces;
  const TRowMetrics m = RowMetrics(Canvas, SafePadding(this));
  if (m.H <= 0) return pieces;
  const TPoint B0 = BtnPoints[0], B1 = BtnPoints[1];
  const int H = m.H, Inset = m.Inset;
  const int AX = (B1.X - B0.X) / 2, AY = (B1.Y - B0.Y) / 2;
  const int CX = B0.X + AX, CY = B0.Y + AY;

  const auto fits = [&](int Y) { return Y + H + Inset < CY + AY; };
  // The width of a row at its narrower edge; false where the ellipse has no width.
  const auto rowWidth = [&](int Y, int& w) {
    int hw = 0;
    if (!EllipseHalfWidthAt(AX, AY, Y >= CY ? Y + H - CY : CY - Y, hw)) return false;
    w = (hw - Inset) * 2;
    return true;
  };

  // A row that cannot hold one character drops the rest of its source line.
  const auto pass = [&](int Y, std::vector<TTextPiece>* out) {
    for (const QString& line : Lines) {
      if (!fits(Y)) break;
      if (line.isEmpty()) {
        Y += H;
        continue;
      }
      QString piece = line, rest;
      int w = 0;
      while (!piece.isEmpty() && fits(Y) && rowWidth(Y, w)) {
        if (!BreakTextLine(Canvas, piece, rest, w)) break;
        if (out && !piece.isEmpty()) out->push_back({piece, CX - Canvas->TextWidth(piece) / 2, Y});
        Y += H;
        piece = rest;
      }
    }
    return Y;
  };

  const int Sum = EstimateBlockHeight(Canvas, Lines, CY - H / 2, H, fits, [&](int Y, int& w) {
    int hw = 0;
    if (!EllipseHalfWidthAt(AX, AY, Y + H - CY, hw)) return false;
    w = (hw - Inset) * 2;
    return true;
  });
  const int Y0 = CY - Sum / 2;
  const int E = pass(Y0, nullptr) - Y0;
  pass(CY - E / 2, &pieces);
  return pieces;
}

std::vector<TTextPiece> TEllipse::TextLayout() { return MeasuredLayout(this, Strings()->List()); }

void TEllipse::DrawStrings(TCanvas* Canvas, const QStringList& Lines) {
  PaintPieces(Canvas, LayoutStrings(Canvas, Lines), SavedInfo.AngleInDegrees != 0,
              [&](int X, int Y, const QString& Text) { TextOutRotated(Canvas, X, Y, Text); });
}

void TEllipse::DrawBalloonPointer(TCanvas* Canvas, bool IsShadow) {
  const TPoint B0 = BtnPoints[0], B1 = BtnPoints[1];
  const int gx = Round(Width() / 8.0), gy = Round(Height() / 8.0);
  TPoint tip, alongH, alongV;
  int dx = 0, dy = 0;
  switch (fBalloonPoint) {
    case bpTopLeft:
      tip = B0, alongH = TPoint(B0.X + gx, B0.Y), alongV = TPoint(B0.X, B0.Y + gy), dx = 1, dy = 1;
      break;
    case bpTopRight:
      tip = TPoint(B1.X, B0.Y), alongH = TPoint(B1.X - gx, B0.Y), alongV = TPoint(B1.X, B0.Y + gy), dx = -1,
      dy = 1;
      break;
    case bpBottomLeft:
      tip = TPoint(B0.X, B1.Y), alongH = TPoint(B0.X + gx, B1.Y), alongV = TPoint(B0.X, B1.Y - gy), dx = 1,
      dy = -1;
      break;
    case bpBottomRight:
      tip = B1, alongH = TPoint(B1.X - gx, B1.Y), alongV = TPoint(B1.X, B1.Y - gy), dx = -1, dy = -1;
      break;
    default:
      return;
  }
  // The pointer's base points are where the directions to the two guides meet the ellipse.
  const TPoint M((B0.X + B1.X) / 2, (B0.Y + B1.Y) / 2);
  const int ax = (B1.X - B0.X) / 2, ay = (B1.Y - B0.Y) / 2;
  TPoint dA, dB;
  if (!EllipsePtAtAngle(ax, ay, PtAngle(M, alongH), dA) || !EllipsePtAtAngle(ax, ay, PtAngle(M, alongV), dB))
    return;
  TPoint A(M.X + dA.X, M.Y + dA.Y), B(M.X + dB.X, M.Y + dB.Y);
  if (!IsShadow) {
    // A triangle in the fill colour covers the ellipse's outline between the base points.
    const TColor penColor = Canvas->Pen()->Color();
    Canvas->Pen()->SetColor(Canvas->Brush()->Color());
    A = TPoint(A.X + dx, A.Y + dy);
    B = TPoint(B.X + dx, B.Y + dy);
    Canvas->Polygon({tip, A, B});
    Canvas->Pen()->SetColor(penColor);
  }
  Canvas->Polyline({A, tip, B});
}

void TEllipse::DrawObject(TCanvas* Canvas, bool IsShadow) {
  const TPoint B0 = BtnPoints[0], B1 = BtnPoints[1];
  if (SavedInfo.AngleInDegrees == 0) {
    Canvas->Ellipse(B0.X, B0.Y, B1.X, B1.Y);
    if (fBalloonPoint != bpNone) DrawBalloonPointer(Canvas, IsShadow);
  } else {
    Canvas->BeginPath();
    Canvas->PolyBezier(std::vector<TPoint>(BtnPoints.begin() + 2, BtnPoints.begin() + 15));
    Canvas->EndPath();
    if (Canvas->Brush()->Style() == bsClear)
      Canvas->StrokePath();
    else
      Canvas->StrokeAndFillPath();
  }
  if (!IsShadow && Strings()->Count() > 0) DrawStrings(Canvas, Strings()->List());
}

void TEllipse::DoBtnMove(int BtnIdx, TPoint NewPt) {
  TPoint& B0 = BtnPoints[0];
  TPoint& B1 = BtnPoints[1];
  if (fRegular && BtnIdx == 1) {
    // A circle follows the pointer's X only; the corners still never pass each other.
    const int X = std::max(NewPt.X, B0.X);
    B1 = TPoint(X, B0.Y + (X - B0.X));
    ResizeNeeded();
  } else if (fRegular && BtnIdx == 0) {
    const int X = std::min(NewPt.X, B1.X);
    B0 = TPoint(X, B1.Y - (B1.X - X));
    ResizeNeeded();
  } else {
    TSolidWithText::DoBtnMove(BtnIdx, NewPt);
  }
  UpdateOutlinePts();
}

TPoint TEllipse::ClosestScreenPt(TPoint FromScreenPt) {
  const TPoint P = ScreenToClient(FromScreenPt);
  // The stored angle (0..359) keeps the direction within 0..4 pi before it is taken back.
  const double theta = Radians(SavedInfo.AngleInDegrees);
  const TPoint M = ObjectMidPoint();
  double phi = PtAngle(M, P) + theta;
  if (phi > 2 * kPi) phi -= 2 * kPi;
  TPoint d;
  const TPoint B0 = BtnPoints[0], B1 = BtnPoints[1];
  if (!EllipsePtAtAngle((B1.X - B0.X) / 2, (B1.Y - B0.Y) / 2, phi, d)) return ClientToScreen(M);
  TPoint Q(M.X + d.X, M.Y + d.Y);
  if (SavedInfo.AngleInDegrees != 0) Q = RotatePt(Q, M, theta);
  return ClientToScreen(Q);
}

bool TEllipse::ResizeObjectToFitText() {
  const TTextExtent t = MeasureText(this);
  SetBounds(Left(), Top(), Round(t.W * 1.42) + 2 * t.E, Round(t.H * (t.N + 1) * 1.42) + 2 * t.E);
  return true;
}

void TEllipse::Rotate(int degrees) {
  if (fRegular) return;
  TSolidWithText::Rotate(degrees);
  // However it was turned (the angle property or a rotation), a turned ellipse has no pointer.
  if (SavedInfo.AngleInDegrees != 0) fBalloonPoint = bpNone;
  UpdateOutlinePts();
}

void TEllipse::SaveToPropStrings() {
  TSolidWithText::SaveToPropStrings();
  AddPropString(QStringLiteral("BalloonPoint"),
                QString::fromLatin1(QMetaEnum::fromType<TBalloonPoint>().valueToKey(fBalloonPoint)));
  if (fRegular) AddPropString(QStringLiteral("Regular"), BoolToPropText(true));
}
