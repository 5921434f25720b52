// Solids: closed shapes that lines attach to (TSolid), and solids that carry a
// block of text with a font, padding and rotation angle (TSolidWithText).
#pragma once
#include <QList>
#include <QString>
#include <memory>

#include "drawobject.h"

class TConnector;

class TSolid : public TDrawObject {
  Q_OBJECT

 public:
  // Which side's middle an orthogonal connector attaches to.
  enum TQuadConnection { qcLeft, qcTop, qcRight, qcBottom };
  Q_ENUM(TQuadConnection)

  Q_INVOKABLE explicit TSolid(QObject* owner);
  ~TSolid() override;

  // The connectors with at least one end on this solid, each once; nullptr until the first
  // attachment.
  const QList<TConnector*>* ConnectorList() const { return fConnectorList.get(); }
  bool CanConnect() const { return fCanConnect; }

  virtual void AddConnector(TConnector* Connector);
  // Where a line coming from FromScreenPt meets the outline (screen coordinates in and out).
  virtual TPoint ClosestScreenPt(TPoint FromScreenPt);
  // The outline point in the direction of the middle of one side of the control.
  virtual TPoint QuadScreenPt(TQuadConnection QuadConnect);
  void RemoveConnector(TConnector* Connector);

  void Resize() override;

 protected:
  // The stored turn as -179..180, the way angle properties show it.
  int SignedAngle() const;
  // Turns to degrees (any value) inside a transform of its own, closed whatever the turn does;
  // nothing happens when the object already stands at that angle.
  void TurnTo(int degrees);

  void BoundsRefitted() override;
  // Whether connectors may attach; subclasses that refuse them clear it.
  bool fCanConnect = true;

 private:
  void UpdateConnectors();
  std::unique_ptr<QList<TConnector*>> fConnectorList;
};

using TQuadConnection = TSolid::TQuadConnection;
inline constexpr TQuadConnection qcLeft = TSolid::qcLeft;
inline constexpr TQuadConnection qcTop = TSolid::qcTop;
inline constexpr TQuadConnection qcRight = TSolid::qcRight;
inline constexpr TQuadConnection qcBottom = TSolid::qcBottom;

class TSolidWithText : public TSolid {
  Q_OBJECT
  Q_PROPERTY(QString Action READ Action WRITE SetAction)
  Q_PROPERTY(int Angle READ Angle WRITE SetAngle)
  Q_PROPERTY(TStrings* Strings READ Strings WRITE SetStrings)
  Q_PROPERTY(int Padding READ Padding WRITE SetPadding)
  Q_PROPERTY(TFont* Font READ Font WRITE SetFont)
  Q_PROPERTY(bool ParentFont READ ParentFont WRITE SetParentFont)

 public:
  Q_INVOKABLE explicit TSolidWithText(QObject* owner);
  ~TSolidWithText() override;

  QString Action() const { return fAction; }
  void SetAction(const QString& v) { fAction = v; }
  // The text angle shown as -179..180; stored as 0..359.
  int Angle() const;
  virtual void SetAngle(int Value);
  TStrings* Strings() const { return const_cast<TStrings*>(&fStrings); }
  void SetStrings(TStrings* v);
  int Padding() const { return fPadding; }
  void SetPadding(int v);

  // Resizes the shape so its text fits; the base has no layout and answers false.
  virtual bool ResizeObjectToFitText();

  void DrawBtn(TPoint BtnPt, int BtnIdx, bool Pressed, bool LastBtn) override;
  bool IsValidBtnDown(int BtnIdx) override;
  void DoBtnMove(int BtnIdx, TPoint NewPt) override;
  void SaveToPropStrings() override;
  void Rotate(int degrees) override;

 protected:
  // Draws one line of text whose unturned anchor is (X, Y), turned clockwise by Angle about
  // the centre of the text box, glyphs included.
  void TextOutRotated(TCanvas* Canvas, int X, int Y, const QString& Text);
  // Derives the outline points (2 onward) from the corners of the box and the angle; the base
  // has no outline points.
  virtual void UpdateOutlinePts() {}
  void ButtonsRescaled() override;

 private:
  int fPadding = 4;
  TStrings fStrings;
  QString fAction;
};

// Degrees taken to 0..359 (-90 gives 270, 450 gives 90).
int NormalizeDegrees(int degrees);
