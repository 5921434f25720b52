// TPrintPreviewForm: the drawing on a sheet of the current printer's paper, shown to fit the
// window or at 100 %, and printed centred on the sheet at its natural size (one inch on the
// screen is one inch on paper). Without a printer it previews on an A4 sheet.
#pragma once
#include <QDialog>
#include <QPicture>
#include <QSize>
#include <functional>
#include <memory>

class QPrintDialog;
class QPrinter;
class QScrollArea;
class QStatusBar;
class QToolBar;
class QToolButton;

// The name the status bar gives a sheet of widthPx x heightPx printer pixels at ppiX x ppiY
// pixels per inch, e.g. "A4 (210mm x 297mm)"; "Custom (…mm x …mm)" for any other size.
QString PaperSizeName(int widthPx, int heightPx, int ppiX, int ppiY);

class TPrintPreviewForm : public QDialog {
  Q_OBJECT
 public:
  static constexpr int ClientWidth = 784;
  static constexpr int ClientHeight = 561;

  explicit TPrintPreviewForm(QWidget* owner);
  ~TPrintPreviewForm() override;

  // Gives the preview its drawing (it keeps a copy; null for none) and reads the printer's
  // metrics, turning the printer to landscape for a drawing wider than tall.
  void assignMetafile(const QPicture* mf);

  bool ScaleToFit() const { return fScaleToFit; }
  void SetScaleToFit(bool value);

  // Whether the system knows any printer, and the current one's name.
  static bool PrinterInstalled();
  QString CurrentPrinterName() const;
  QString PaperSizeName() const;

  // What the layout and the printing read, for those who look at the window from outside.
  QSize PrinterPPI() const { return fPtrPPI; }
  QSize PrinterDimensionsPx() const { return fPtrDimensionsPx; }
  QSize PrinterPhysOffsetPx() const { return fPtrPhysOffsetPx; }
  bool UseLandscape() const { return fUseLandscape; }
  double Scaling() const { return fScaling; }
  QPrinter* Printer() const { return fPrinter.get(); }

  // Runs the print dialog modally; true when the user chose to print. Tests replace it.
  std::function<bool(QPrintDialog*)> ExecutePrintDialog;

  QWidget* Panel1 = nullptr;
  QToolBar* ToolBar1 = nullptr;
  QToolButton *tbFit = nullptr, *tb100 = nullptr, *tbPrint = nullptr, *tbClose = nullptr;
  QStatusBar* StatusBar1 = nullptr;
  QScrollArea* ScrollBox1 = nullptr;
  QWidget* PaintBox1 = nullptr;

  void ScrollBox1Resize();
  void PaintBox1Paint();
  void tbFitClick(QToolButton* Sender);
  void tbPrintClick();
  void tbCloseClick();
  void FormKeyPress(QChar key);

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void FormCreate(QWidget* owner);
  void CreateControls();

  QPicture fMF;
  std::unique_ptr<QPrinter> fPrinter;
  bool fHasPrinterInstalled = false;
  bool fUseLandscape = false;
  QSize fPtrDimensionsPx{0, 0};
  QSize fPtrPhysOffsetPx{0, 0};
  QSize fPtrPPI{0, 0};
  double fScaling = 1;
  bool fScaleToFit = true;
  QWidget* fSheetArea = nullptr;  // what ScrollBox1 scrolls: the sheet and the space around it
};
