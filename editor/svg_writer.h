// A light SVG writer: a paint device whose engine turns every drawing call of a QPainter into
// one SVG element, written straight to an output device as it comes.
//
// Elements carry only their geometry; fill, stroke and transform go on an enclosing group that
// is opened only when they change between two elements. Whole numbers are written as such.
#pragma once
#include <QByteArray>
#include <QIODevice>
#include <QPaintDevice>
#include <QSize>
#include <QString>
#include <memory>
#include <string>

class TSvgEngine;

// The start of an SVG document of the given size in pixels (one unit is one pixel), titled
// title, up to where the drawing's elements begin; and its end.
void WriteSvgHeader(QIODevice& out, QSize size, const QString& title);
void WriteSvgFooter(QIODevice& out);

// Paints the elements of a drawing (no header, no closing tag) onto out. Several devices may
// write parts of one document side by side: each gives the definitions it makes (hatch
// patterns) names starting with its own idPrefix.
class TSvgDevice : public QPaintDevice {
 public:
  TSvgDevice(QIODevice* out, QSize size, const QByteArray& idPrefix = "p");
  ~TSvgDevice() override;
  TSvgDevice(const TSvgDevice&) = delete;
  TSvgDevice& operator=(const TSvgDevice&) = delete;

  QPaintEngine* paintEngine() const override;

 protected:
  int metric(PaintDeviceMetric m) const override;

 private:
  std::unique_ptr<TSvgEngine> fEngine;
  QSize fSize;
};

// The text made safe for XML character data and attribute values: markup characters become
// references and characters XML does not allow (most control characters, unpaired surrogates,
// U+FFFE and U+FFFF) are left out. Appended to out as UTF-8.
void AppendXmlEscaped(std::string& out, const QString& text);
