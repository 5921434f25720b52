// Three solids of their own kind: the pie-shaped wedge of an ellipse (TArc), the junction
// disc that connectors meet at (TSolidPoint), and the bitmap picture (TPic) that keeps the
// bytes of its file in the object's data stream, so a document carries the picture itself.
#pragma once
#include <QImage>
#include <QString>
#include <memory>
#include <optional>

#include "solid.h"

class TConnector;
class TMemoryStream;

// A wedge of the ellipse in the box of buttons 0 and 1, from Angle1 counter-clockwise to
// Angle2 (degrees, 0 pointing right, y upward). Turning it turns the wedge, not the box.
class TArc : public TSolid {
  Q_OBJECT
  Q_PROPERTY(int Angle1 READ Angle1 WRITE SetAngle1)
  Q_PROPERTY(int Angle2 READ Angle2 WRITE SetAngle2)
  Q_PROPERTY(bool Regular READ Regular WRITE SetRegular)

 public:
  Q_INVOKABLE explicit TArc(QObject* owner);

  int Angle1() const { return fAngle1; }
  void SetAngle1(int Value);
  int Angle2() const { return fAngle2; }
  void SetAngle2(int Value);
  bool Regular() const { return fRegular; }
  // Turning it on makes the box square (its height follows its width).
  void SetRegular(bool Value);

  void DrawObject(TCanvas* Canvas, bool IsShadow) override;
  void DoBtnMove(int BtnIdx, TPoint NewPt) override;
  void BeginTransform() override;
  // Turns the wedge to `degrees` relative to where it was at BeginTransform.
  void Rotate(int degrees) override;
  void SaveToPropStrings() override;

 private:
  int fAngle1 = 45;
  int fAngle2 = 0;
  bool fRegular = false;
  int fCurrRotAngle = 0;
};

// A single-button solid drawn as a disc in the pen colour: the junction lines attach to.
class TSolidPoint : public TSolid {
  Q_OBJECT

 public:
  Q_INVOKABLE explicit TSolidPoint(QObject* owner);

  void CalcMargin() override;
  void DrawObject(TCanvas* Canvas, bool IsShadow) override;
  // Points stay above the lines attached to them.
  void AddConnector(TConnector* Connector) override;
};

// Turns Src by Angle radians (counter-clockwise on screen for a positive angle) into Dst,
// which grows to hold the turned picture. Pixels that fall outside the source take the
// colour of its bottom-left pixel, the picture's transparent colour. 1- and 4-bit sources are
// turned as 8-bit ones; a source whose pixels are not whole bytes leaves Dst untouched.
// A turn too small to move a pixel leaves Dst a plain copy.
void RotateBitmap(const QImage& Src, QImage& Dst, double Angle);
// The size RotateBitmap gives a picture of the given size.
QSize TurnedSize(QSize Size, double Angle);

// A bitmap picture. The file's bytes are kept as loaded in the data stream (and so in the
// document's data block), whether or not this program can show them. Reading them takes only
// the picture's size from its header; the pixels are decoded when the picture is first drawn,
// at no more than the size it is drawn at, and kept in the process's picture cache, which
// drops the least recently drawn pictures beyond its budget.
class TPic : public TSolid {
  Q_OBJECT
  Q_PROPERTY(int angle READ angle WRITE SetAngle)
  Q_PROPERTY(bool Stretch READ Stretch WRITE SetStretch)
  Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
  Q_PROPERTY(bool TightConnections READ TightConnections WRITE SetTightConnections)

 public:
  Q_INVOKABLE explicit TPic(QObject* owner);
  ~TPic() override;

  // The rotation shown as -179..180; stored as 0..359.
  int angle() const;
  void SetAngle(int Value);
  bool Stretch() const { return fStretch; }
  // Turning it off snaps the box back to the picture's own size.
  void SetStretch(bool Value);
  bool Transparent() const { return fTransparent; }
  void SetTransparent(bool Value);
  bool TightConnections() const { return fTightConnections; }
  void SetTightConnections(bool Value);

  // The size of the picture as displayed (turned when angle is not 0), known without decoding
  // it; empty when the stored bytes are no picture this program shows.
  QSize PictureSize() const;
  // The picture as displayed, at its own size, in its own colours (the transparent one
  // included); null when the stored bytes cannot be shown.
  QImage Picture();
  // The colour (0x00BBGGRR) taken as transparent: the unturned picture's bottom-left pixel.
  TColor PictureTransparentColor();

  // Loads a picture file; a file that cannot be read leaves the object as it was, bytes that
  // are not a picture leave it empty. Never raises.
  void LoadPicFromFile(const QString& FileName);
  // Writes the stored bytes, as they were loaded, whatever the rotation. False (with the
  // reason in *reason) when there is no picture or the file cannot be written.
  bool SavePicToFile(const QString& FileName, QString* reason = nullptr);
  // Paints DrawObj's current image into the picture, which grows to cover both. False, doing
  // nothing, for a missing, hidden or differently parented object.
  bool MergeDrawObjImage(TDrawObject* DrawObj, TColor TransparentClr);

  void DrawObject(TCanvas* Canvas, bool IsShadow) override;
  bool IsValidBtnDown(int BtnIdx) override;
  TPoint ClosestScreenPt(TPoint FromScreenPt) override;
  void BinaryDataLoaded() override;
  void Rotate(int degrees) override;
  void SaveToPropStrings() override;

 private:
  // Takes the data stream's bytes as the picture: their size from the header, nothing decoded.
  // Bytes that are no picture are kept and show as an empty picture.
  void LoadPicFromData();
  // The stored bytes changed: images decoded from the old ones are no longer this picture's.
  void NewContent();
  // The picture as displayed at `size` (its own, or smaller), with the transparent colour
  // made clear when `keyed`; from the cache, or decoded and kept there. Null when the bytes
  // cannot be shown.
  QImage Shown(QSize size, bool keyed);
  QImage Decode(QSize size, bool keyed);
  // Box 0-1 at the picture's own size from button 0, refitting the bounds at once.
  void FitBoxToPicture();

  std::unique_ptr<TMemoryStream> fData;
  // Names the current bytes in the picture cache.
  quint64 fSource = 0;
  // The unturned picture's size as its header gives it; empty when it is no picture we show.
  QSize fSize;
  // Decoding the bytes failed: they are kept, and not decoded again at every paint.
  bool fUndecodable = false;
  // The transparent colour (0xRRGGBB), once a decoding has found it.
  std::optional<QRgb> fKey;
  bool fStretch = false;
  bool fTransparent = true;
  bool fTightConnections = false;
};
