// TDrawObject: the base of every diagram object, with its buttons, cached bitmap,
// focus, resizing by scaling the buttons, mouse handling and rotate/zoom transforms.
#pragma once
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "controls.h"
#include "graphics.h"
#include "tstrings.h"
#include "types.h"

// Geometry snapshot used to rescale the buttons on resize and to rotate and zoom.
struct TSavedSizeInfo {
  int32_t SavedLeft = 0;
  int32_t SavedTop = 0;
  int32_t SavedWidth = 0;
  int32_t SavedHeight = 0;
  std::vector<TPoint> SavedPts;
  bool isTransforming = false;
  int32_t AngleInDegrees = 0;
  int32_t ZoomAsPercent = 0;
  TPoint RotateScreenPt;
};

class TDrawObject : public TControl {
  Q_OBJECT
  Q_CLASSINFO("ColorProps", "Color,ColorShadow")
  Q_PROPERTY(int ButtonSize READ ButtonSize WRITE SetButtonSize)
  Q_PROPERTY(int Color READ Color WRITE SetColor)
  Q_PROPERTY(int ColorShadow READ ColorShadow WRITE SetColorShadow)
  Q_PROPERTY(bool CanFocus READ CanFocus WRITE SetCanFocus)
  Q_PROPERTY(bool Focused READ Focused WRITE SetFocused)
  Q_PROPERTY(TPenEx* Pen READ Pen WRITE SetPen)
  Q_PROPERTY(int ShadowSize READ ShadowSize WRITE SetShadowSize)
  Q_PROPERTY(QObject* PopupMenu READ PopupMenu WRITE SetPopupMenu)
  Q_PROPERTY(bool UseHitTest READ UseHitTest WRITE SetUseHitTest)

 public:
  Q_INVOKABLE explicit TDrawObject(QObject* owner);
  ~TDrawObject() override;

  // ---- published properties ----
  int ButtonSize() const { return fBtnSize; }
  void SetButtonSize(int v);
  TColor Color() const { return TControl::Color(); }
  virtual void SetColor(TColor v);
  TColor ColorShadow() const { return fColorShadow; }
  void SetColorShadow(TColor v);
  bool CanFocus() const { return fCanFocus; }
  void SetCanFocus(bool v);
  bool Focused() const { return fFocused; }
  void SetFocused(bool v);
  TPenEx* Pen() const { return const_cast<TPenEx*>(&fPen); }
  void SetPen(TPen* v);
  int ShadowSize() const { return fShadowSize; }
  void SetShadowSize(int v);
  QObject* PopupMenu() const { return fPopupMenu; }
  void SetPopupMenu(QObject* m) { fPopupMenu = m; }
  bool UseHitTest() const { return fUseHitTest; }
  virtual void SetUseHitTest(bool v);
  // Called after every change of Focused.
  TNotifyHook FocusChangedEvent;

  // ---- public, not published ----
  int ButtonCount() const { return fBtnCount; }
  int PressedBtnIdx() const { return fPressedBtnIdx; }
  // The current image; redrawn first when out of date.
  TBitmap* Bitmap();
  bool CanMove() { return GetCanMove(); }
  int Margin() const { return fMargin; }
  void SetMargin(int m) { fMargin = m; }
  bool Moving() const { return fMoving; }
  const std::vector<TPoint>& Buttons() const { return BtnPoints; }
  TPoint Button(int i) const { return BtnPoints.at(i); }
  const TSavedSizeInfo& SavedSizeInfo() const { return SavedInfo; }
  bool IsUpdateNeeded() const { return fUpdateNeeded; }
  bool IsReSizeNeeded() const { return LayoutPending(); }
  // Whether the cached image holds pixels yet (made when first painted or hit-tested).
  bool HasCachedImage() const { return fBitmap.Allocated(); }
  // The largest image, in pixels, an object keeps of itself. A larger object is drawn afresh
  // over the part that a paint shows or a hit test asks about, as it would be in the image.
  static constexpr qint64 kMaxCachedImagePixels = qint64(1) << 25;
  bool KeepsImage() const { return qint64(Width()) * Height() <= kMaxCachedImagePixels; }

  // ---- the virtual operations, in slot order ----
  virtual void UpdateBitmap();
  virtual void ResizeNeeded();
  virtual void UpdateNeeded();
  virtual void CalcMargin();
  virtual void SaveSizeInfo();
  virtual bool GetCanMove();
  virtual void DrawBtn(TPoint BtnPt, int BtnIdx, bool Pressed, bool LastBtn);
  virtual void DrawControlLines();
  virtual void DrawObject(TCanvas* Canvas, bool IsShadow);
  virtual bool IsValidBtnDown(int BtnIdx);
  virtual bool IsValidBtnMove(int BtnIdx, TPoint NewPt);
  virtual void DoBtnMove(int BtnIdx, TPoint NewPt);
  virtual void BinaryDataLoaded();
  virtual void SaveToPropStrings();
  virtual bool PointOverObject(TPoint ScreenPt);
  virtual void BeginTransform();
  virtual void EndTransform();
  virtual void Rotate(int degrees);
  virtual void Zoom(int percent);
  // Whether the object would rather paint straight onto the surface than through its cached
  // image: worth it where the image would be large against what is drawn (long lines). Hit
  // tests then draw the few pixels they ask about, so they answer as the image would.
  virtual bool DrawsOnSurface() { return false; }

  // Draws the object, shadow first, onto any canvas with the buttons shifted by (offsetX, offsetY).
  void Draw(TCanvas* targetCanvas, int offsetX, int offsetY);
  // A copy of this object 10 pixels right and down on the same parent; nullptr without an owner.
  TDrawObject* Clone();
  TPoint ObjectMidPoint() const { return TPoint(Width() / 2, Height() / 2); }
  bool BtnIdxFromPt(TPoint pt, bool ignoreDisabled, int& BtnIdx);
  bool MoveBtnTo(int BtnIdx, TPoint screenPt);
  // After being streamed in as a component.
  void Loaded();

  // ---- property text ----
  // The working list that receives the property text and holds the section being read.
  QStringList& PropStrings() { return fPropStrings; }
  void AddPropString(const QString& Key, QStringView Value);
  // The same for a whole number, a colour ("$" and 8 hex digits) and ASCII text, written
  // without making a string of the value first.
  void AddPropNumber(const QString& Key, int Value);
  void AddPropColor(const QString& Key, TColor Value);
  void AddPropAscii(const QString& Key, const char* Value, qsizetype Length);
  // One line of a text block: the line indented by two spaces, without a key.
  void AddPropTextLine(QStringView Line);
  // The font's lines: Font.Charset, Font.Color, Font.Name, Font.Size and Font.Style.
  void AddPropFont(const TFont* Font);
  void LoadFromPropStrings();
  QString StreamID() const { return fStreamID; }
  void SetStreamID(const QString& id) { fStreamID = id; }
  TMemoryStream* DataStream() const { return fDataStream; }

  // ---- toolkit notifications ----
  void Paint() override;
  void PreparePaint() override;
  void Resize() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void DblClick() override;
  bool HitTest(int X, int Y) override;
  void FontChanged() override;

 protected:
  void SetBtnCount(int Count);
  void OffsetBtns(int dx, int dy);
  void FitBoundsToBtns();
  // The bounds (parent coordinates) FitBoundsToBtns would give the buttons as they are now.
  TRect FittedBounds() const;
  // A refit that left the bounds as they were still tells attached lines (solids override it).
  virtual void BoundsRefitted() {}
  // A change of size has just scaled every button from the snapshot; buttons that derive from
  // others can be derived again here (scaled, they would differ from what reading derives).
  virtual void ButtonsRescaled() {}
  // The subclass that carries binary data creates and frees the stream.
  void SetDataStream(TMemoryStream* s) { fDataStream = s; }
  bool BlockResize() const { return fBlockResize; }
  // DrawsOnSurface, unless a colour the object draws with is the transparent colour: such
  // parts are holes in the cached image, which drawing straight onto the surface cannot make.
  bool PaintsOnSurface();
  // The colour (0x00BBGGRR) the cached image would hold at the client point, drawn afresh
  // from the current buttons around that point only; outside the image, black, as the image's
  // own pixel query answers.
  TColor ProbePixel(int X, int Y);
  // BitmapHitTest answered the same way, without the cached image.
  bool ProbeHit(int X, int Y, int Tolerance);

  std::vector<TPoint> BtnPoints;
  TSavedSizeInfo SavedInfo;

  friend class TPropTextReader;
  friend void SaveObjectsToStrings(const QList<TDrawObject*>& Objects, QStringList& Strings);

 private:
  TBitmap fBitmap;
  TPenEx fPen;
  QStringList fPropStrings;
  int fBtnCount = 0;
  int fMargin = 0;
  int fBtnSize = 0;
  bool fFocused = false;
  bool fCanFocus = false;
  int fShadowSize = 0;
  TColor fColorShadow = 0;
  bool fDistinctiveLastBtn = false;
  int fPressedBtnIdx = 0;
  bool fUseHitTest = false;
  bool fDblClickPressed = false;
  bool fBlockResize = false;
  bool fUpdateNeeded = false;
  // While Paint redraws the image it is about to show.
  bool fPaintingSelf = false;
  bool fMoving = false;
  TPoint fMovingPt;
  QString fStreamID;
  TMemoryStream* fDataStream = nullptr;
  QObject* fPopupMenu = nullptr;
  // The object drawn as into its cached image, over the part of that image around `want`;
  // pixels never drawn, or drawn in the transparent colour, are clear.
  QImage ProbeImage(const QRect& want, QPoint* origin);

 protected:
  void SetDistinctiveLastBtn(bool v) { fDistinctiveLastBtn = v; }
  bool DistinctiveLastBtn() const { return fDistinctiveLastBtn; }
};

// Whether the pixel at (X, Y), or one within Tolerance of it, differs from the bitmap's
// transparent colour.
bool BitmapHitTest(TBitmap* Bitmap, int X, int Y, int Tolerance);
// Gives an unnamed owned object the first free name made of its class name without the
// leading T and a number. Returns whether it assigned one.
bool AssignUniqueName(TDrawObject* Obj);
// The background colour of the owner when it is a form, else the button-face colour.
TColor OwnerFormColor(QObject* owner);
