// The print preview window and "Print Preview" of the main window.
//
// The printer's metrics come from QPrinter: pixels per inch from its resolution, the sheet's
// physical size from the page layout's full rectangle, and the printable area's offset from
// the corner of the sheet from the layout's paint rectangle. The sheet is the printer's own
// default paper, as its queue reports it.
#include "print_preview.h"

#include <QAction>
#include <QKeyEvent>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScopeGuard>
#include <QScrollArea>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "component.h"
#include "drawing_output.h"
#include "graphics.h"
#include "layout.h"
#include "main.h"
#include "proptext.h"
#include "translation.h"

namespace {

// The screen's pixels per inch: drawings are measured in pixels of this size.
constexpr int kScreenPPI = TFont::PixelsPerInch;

// Builds a paper name in inches with the given name as Latin-1, e.g. InchName("Legal", "14", "8½")
// gives Legal (14" x 8½").
QString InchName(const char* name, const QString& width, const QString& height) {
  return QStringLiteral("%1 (%2\" x %3\")").arg(QLatin1String(name), width, height);
}

// Replays the recorded drawing stretched into r, as vectors at the target's own resolution.
void DrawPictureInto(QPainter& painter, const QPicture& picture, const QRect& r) {
  // The bounding rectangle is in the picture's own coordinates. An empty picture or an empty
  // target draws nothing, which also keeps the scale below from dividing by a zero width or
  // height.
  const QRect extent = picture.boundingRect();
  if (extent.width() <= 0 || extent.height() <= 0 || r.isEmpty()) return;
  // A picture replayed on a device of another resolution scales itself by the ratio of the
  // two; r already says the size on the device, so that ratio is taken out again.
  const QPaintDevice* device = painter.device();
  // For example, a picture recorded at 96 dpi and replayed on a 600 dpi printer would be scaled up
  // by 600/96 by the painter. kx = 96/600 cancels that, so r alone decides the size.
  const double kx = double(picture.logicalDpiX()) / device->logicalDpiX();
  const double ky = double(picture.logicalDpiY()) / device->logicalDpiY();
  painter.save();
  painter.translate(r.topLeft());
  painter.scale(kx * r.width() / extent.width(), ky * r.height() / extent.height());
  // Drawing at minus the extent's corner puts the picture's top-left corner on r's corner. save
  // and restore keep the translation and scale from reaching later drawing on the same painter.
  painter.drawPicture(-extent.topLeft(), picture);
  painter.restore();
}

}  // namespace

// Converts the sheet to whole millimetres and looks it up. For example, 2480 x 3508 pixels at 300
// ppi gives 209.97 and 297.02, so 210 x 297 and "A4 (210mm x 297mm)". A zero ppi gives 0 mm on
// that side and so a Custom name.
QString PaperSizeName(int widthPx, int heightPx, int ppiX, int ppiY) {
  const int w = ppiX > 0 ? Round(widthPx * 25.4 / ppiX) : 0;
  const int h = ppiY > 0 ? Round(heightPx * 25.4 / ppiY) : 0;
  // U+00BD, the one-half sign, for the 8½-inch side of Letter and Legal.
  const QString half = QString(QChar(0xBD));
  struct TPaper {
    int W, H;
    QString Name;
  };
  // Letter and Legal appear as their inch sizes rounded to millimetres: 8½ in = 215.9 → 216, 11 in
  // = 279.4 → 279, 14 in = 355.6 → 356.
  const TPaper landscape[] = {
      {210, 148, QStringLiteral("A5 (210mm x 148mm)")},
      {297, 210, QStringLiteral("A4 (297mm x 210mm)")},
      {279, 216, InchName("Letter", QStringLiteral("11"), QStringLiteral("8") + half)},
      {356, 216, InchName("Legal", QStringLiteral("14"), QStringLiteral("8") + half)},
      {420, 297, QStringLiteral("A3 (420mm x 297mm)")},
  };
  const TPaper portrait[] = {
      {148, 210, QStringLiteral("A5 (148mm x 210mm)")},
      {210, 297, QStringLiteral("A4 (210mm x 297mm)")},
      {216, 279, InchName("Letter", QStringLiteral("8") + half, QStringLiteral("11"))},
      {216, 356, InchName("Legal", QStringLiteral("8") + half, QStringLiteral("14"))},
      {297, 420, QStringLiteral("A3 (297mm x 420mm)")},
  };
  // Only a sheet wider than tall uses the landscape table, so a square sheet is looked up as
  // portrait. Only an exact millimetre match counts, and a sheet one millimetre off becomes
  // Custom.
  for (const TPaper& p : h < w ? landscape : portrait)
    if (p.W == w && p.H == h) return p.Name;
  return QStringLiteral("Custom (%1mm x %2mm)").arg(w).arg(h);
}

// The window gets maximize and close buttons. The print dialog's default runner shows it modally.
// The controls are built before FormCreate, which enables tbPrint and sizes the window.
TPrintPreviewForm::TPrintPreviewForm(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("PrintPreviewForm"));
  ExecutePrintDialog = [](QPrintDialog* dialog) { return dialog->exec() == QDialog::Accepted; };
  CreateControls();
  FormCreate(owner);
}

TPrintPreviewForm::~TPrintPreviewForm() = default;

void TPrintPreviewForm::CreateControls() {
  // Starting size only: FormCreate may replace it with the owner's size or maximize the window.
  resize(ClientWidth, ClientHeight);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  Panel1 = new QWidget(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFixedHeight(25);
  auto* panelLayout = new QVBoxLayout(Panel1);
  panelLayout->setContentsMargins(4, 0, 0, 0);
  ToolBar1 = new QToolBar(Panel1);
  ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
  ToolBar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  ToolBar1->setIconSize(QSize(16, 16));
  panelLayout->addWidget(ToolBar1);
  // Each toolbar button is 66 pixels wide, with its caption beside a standard icon from the
  // current style, and is added to ToolBar1 in call order.
  auto button = [this](const char* name, const QString& caption, QStyle::StandardPixmap icon) {
    auto* b = new QToolButton(ToolBar1);
    b->setObjectName(QLatin1String(name));
    b->setText(caption);
    b->setIcon(style()->standardIcon(icon));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setFixedWidth(66);
    ToolBar1->addWidget(b);
    return b;
  };
  tbFit = button("tbFit", QStringLiteral("&Fit Page"), QStyle::SP_TitleBarNormalButton);
  tb100 = button("tb100", QStringLiteral("&100%"), QStyle::SP_FileDialogContentsView);
  ToolBar1->addSeparator();
  tbPrint = button("tbPrint", QStringLiteral("&Print"), QStyle::SP_DialogSaveButton);
  ToolBar1->addSeparator();
  tbClose = button("tbClose", QStringLiteral("&Close"), QStyle::SP_DialogCloseButton);
  layout->addWidget(Panel1);

  ScrollBox1 = new QScrollArea(this);
  ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
  // Not resizable: fSheetArea keeps the size ScrollBox1Resize gives it, which is what lets a sheet
  // larger than the viewport scroll.
  ScrollBox1->setWidgetResizable(false);
  ScrollBox1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  fSheetArea = new QWidget;
  ScrollBox1->setWidget(fSheetArea);
  // PaintBox1 is the sheet itself. ScrollBox1Resize places it inside fSheetArea, and its paints
  // and the viewport's resizes are routed to eventFilter.
  PaintBox1 = new QWidget(fSheetArea);
  PaintBox1->setObjectName(QStringLiteral("PaintBox1"));
  PaintBox1->installEventFilter(this);
  ScrollBox1->viewport()->installEventFilter(this);
  layout->addWidget(ScrollBox1, 1);

  StatusBar1 = new QStatusBar(this);
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  StatusBar1->setSizeGripEnabled(false);
  layout->addWidget(StatusBar1);

  // Both zoom buttons share tbFitClick, which tells fit from 100 % by the sender.
  connect(tbFit, &QToolButton::clicked, this, [this] { tbFitClick(tbFit); });
  connect(tb100, &QToolButton::clicked, this, [this] { tbFitClick(tb100); });
  connect(tbPrint, &QToolButton::clicked, this, &TPrintPreviewForm::tbPrintClick);
  connect(tbClose, &QToolButton::clicked, this, &TPrintPreviewForm::tbCloseClick);
}

void TPrintPreviewForm::FormCreate(QWidget* owner) {
  // Until assignMetafile runs, the picture is empty and the printer metrics stay zero.
  fMF = QPicture();
  fHasPrinterInstalled = PrinterInstalled();
  if (fHasPrinterInstalled) {
    // HighResolution makes the printer work at its device's own resolution, which assignMetafile
    // reads back.
    fPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // Printers but no default one: the first, rather than a PDF file nobody asked for.
    if (fPrinter->outputFormat() != QPrinter::NativeFormat || fPrinter->printerName().isEmpty())
      fPrinter->setPrinterName(QPrinterInfo::availablePrinterNames().constFirst());
    // QPrinter starts at A4 whatever the queue holds: the sheet is the queue's own paper.
    const QPageSize paper = QPrinterInfo(*fPrinter).defaultPageSize();
    // An invalid size from the queue leaves QPrinter's own page size in place.
    if (paper.isValid()) fPrinter->setPageSize(paper);
  }
  tbPrint->setEnabled(fHasPrinterInstalled);
  setWindowTitle(AppTitle + QStringLiteral("  -  ") + Translate(QStringLiteral("Print Preview")));
  fScaleToFit = true;
  // A maximized owner gives a maximized preview; otherwise the preview takes the owner's size and
  // is moved so that its centre lies on the owner's centre.
  if (owner && owner->isWindow()) {
    if (owner->isMaximized())
      setWindowState(windowState() | Qt::WindowMaximized);
    else
      resize(owner->width(), owner->height());
    // Centred on the owner.
    move(owner->geometry().center() - rect().center());
  }
}

bool TPrintPreviewForm::PrinterInstalled() { return !QPrinterInfo::availablePrinterNames().isEmpty(); }

QString TPrintPreviewForm::CurrentPrinterName() const {
  return fPrinter ? fPrinter->printerName() : QString();
}

QString TPrintPreviewForm::PaperSizeName() const {
  return ::PaperSizeName(fPtrDimensionsPx.width(), fPtrDimensionsPx.height(), fPtrPPI.width(),
                         fPtrPPI.height());
}

void TPrintPreviewForm::assignMetafile(const QPicture* mf) {
  fMF = mf ? *mf : QPicture();
  const QRect extent = fMF.boundingRect();
  // A null or square drawing stays portrait. The orientation is set before the layout is read,
  // because the full and paint rectangles depend on it.
  fUseLandscape = mf && extent.width() > extent.height();
  if (fHasPrinterInstalled) {
    fPrinter->setPageOrientation(fUseLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    const int ppi = fPrinter->resolution();
    const QPageLayout layout = fPrinter->pageLayout();
    fPtrPPI = QSize(ppi, ppi);
    fPtrDimensionsPx = layout.fullRectPixels(ppi).size();
    const QPoint offset = layout.paintRectPixels(ppi).topLeft();
    fPtrPhysOffsetPx = QSize(offset.x(), offset.y());
    StatusBar1->showMessage(QStringLiteral("  ") + CurrentPrinterName() + QStringLiteral("  -  ") +
                            TranslateFilled(PaperSizeName()));
  } else {
    // Without a printer, an A4 sheet at the screen's resolution.
    fPtrPPI = QSize(kScreenPPI, kScreenPPI);
    fPtrPhysOffsetPx = QSize(0, 0);
    // A4 at the screen's resolution; at 96 pixels per inch, for example, 210 mm gives 794 and 297
    // mm gives 1123 pixels.
    const int shortSide = Round(kScreenPPI * 210 / 25.4), longSide = Round(kScreenPPI * 297 / 25.4);
    fPtrDimensionsPx = fUseLandscape ? QSize(longSide, shortSide) : QSize(shortSide, longSide);
    StatusBar1->showMessage(QStringLiteral("  ") + Translate(QStringLiteral("No printer installed.")));
  }
}

// Nothing happens when the mode is unchanged; otherwise the sheet is resized and placed again,
// then repainted.
void TPrintPreviewForm::SetScaleToFit(bool value) {
  if (value == fScaleToFit) return;
  fScaleToFit = value;
  ScrollBox1Resize();
  PaintBox1->update();
}

void TPrintPreviewForm::ScrollBox1Resize() {
  // A zero resolution means assignMetafile has not run yet. Running it with no drawing fills in
  // the sheet metrics used below.
  if (fPtrPPI.width() == 0) assignMetafile(nullptr);
  const int clientWidth = ScrollBox1->viewport()->width(), clientHeight = ScrollBox1->viewport()->height();
  // 10 pixels of margin on each side of the sheet.
  const int cw = clientWidth - 20, ch = clientHeight - 20;
  // The sheet's size in screen pixels at 100 %.
  const double sheetW = double(fPtrDimensionsPx.width()) / fPtrPPI.width() * kScreenPPI;
  const double sheetH = double(fPtrDimensionsPx.height()) / fPtrPPI.height() * kScreenPPI;
  // To fit, the smaller ratio keeps the whole sheet inside the margins. For example, a 784 x 500
  // viewport and a 794 x 1123 sheet give min(764/794, 480/1123) ≈ 0.427, so a 339 x 480 sheet at
  // left 222, top 10.
  fScaling = fScaleToFit ? std::min(cw / sheetW, ch / sheetH) : 1.0;
  const int width = Round(sheetW * fScaling), height = Round(sheetH * fScaling);
  int left = 10, top = 10;
  // A sheet narrower or shorter than the space inside the margins is centred; otherwise it keeps
  // the 10-pixel margin and scrolls.
  if (width < cw) left = (clientWidth - width) / 2;
  if (height < ch) top = (clientHeight - height) / 2;
  PaintBox1->setGeometry(left, top, width, height);
  // A sheet larger than the window makes the area scroll, with the same margin beyond it.
  fSheetArea->resize(std::max(clientWidth, left + width + 10), std::max(clientHeight, top + height + 10));
}

// Paints a white sheet with a one-pixel black border. The drawing is scaled by the same fScaling
// as the sheet, so its size against the sheet matches the printout, and it is centred on the
// sheet.
void TPrintPreviewForm::PaintBox1Paint() {
  QPainter painter(PaintBox1);
  const QRect client = PaintBox1->rect();
  painter.fillRect(client, Qt::white);
  painter.setPen(QPen(Qt::black, 0));
  painter.drawRect(client.adjusted(0, 0, -1, -1));
  const QRect extent = fMF.boundingRect();
  QRect r(0, 0, Round(extent.width() * fScaling), Round(extent.height() * fScaling));
  r.translate((client.width() - r.width()) / 2, (client.height() - r.height()) / 2);
  DrawPictureInto(painter, fMF, r);
}

// Fit only for tbFit; any other sender means 100 %.
void TPrintPreviewForm::tbFitClick(QToolButton* Sender) { SetScaleToFit(Sender == tbFit); }

void TPrintPreviewForm::tbPrintClick() {
  if (!fPrinter) return;
  {
    // The dialog is scoped so it is gone before printing starts. A cancel returns with the preview
    // still open.
    QPrintDialog dialog(fPrinter.get(), this);
    if (!ExecutePrintDialog(&dialog)) return;
  }
  // The dialog has given the printer its copy count.
  fPrinter->setDocName(AppTitle + QStringLiteral(" document"));
  QPainter painter;
  // A job that cannot start throws, and the preview stays open.
  if (!painter.begin(fPrinter.get()))
    throw EToolkitError(
        Translate(QStringLiteral("The printer \"%1\" cannot start the job.")).arg(fPrinter->printerName()));
  {
    // The job ends whatever happens while drawing.
    const auto endJob = qScopeGuard([&painter] { painter.end(); });
    const QRect extent = fMF.boundingRect();
    // Converts screen pixels to printer pixels in 64 bits so the product cannot overflow an int.
    // For example, 960 pixels at 96 ppi on a 600 ppi printer give 6000 pixels, ten inches either
    // way.
    const int w = int(qint64(extent.width()) * fPtrPPI.width() / kScreenPPI);
    const int h = int(qint64(extent.height()) * fPtrPPI.height() / kScreenPPI);
    QRect r(0, 0, w, h);
    // Centred on the physical sheet, in the coordinates of the printable area.
    r.translate((fPtrDimensionsPx.width() - w) / 2 - fPtrPhysOffsetPx.width(),
                (fPtrDimensionsPx.height() - h) / 2 - fPtrPhysOffsetPx.height());
    DrawPictureInto(painter, fMF, r);
  }
  // The preview closes only after a job has been sent.
  close();
}

void TPrintPreviewForm::tbCloseClick() { close(); }

void TPrintPreviewForm::FormKeyPress(QChar key) {
  // Character 27 is Escape.
  if (key == QChar(27)) close();
}

void TPrintPreviewForm::keyPressEvent(QKeyEvent* e) {
  // Escape closes the window through FormKeyPress; QDialog handles every other key.
  if (e->key() == Qt::Key_Escape) {
    FormKeyPress(QChar(27));
    return;
  }
  QDialog::keyPressEvent(e);
}

bool TPrintPreviewForm::eventFilter(QObject* watched, QEvent* e) {
  // PaintBox1's paints are handled here entirely, and true keeps the widget from painting itself.
  // A viewport resize places the sheet again and still passes on.
  if (watched == PaintBox1 && e->type() == QEvent::Paint) {
    PaintBox1Paint();
    return true;
  }
  if (watched == ScrollBox1->viewport() && e->type() == QEvent::Resize) ScrollBox1Resize();
  return QDialog::eventFilter(watched, e);
}

// ---- "Print Preview" of the main window ----

void TAppForm::actPrintClick() {
  // The drawing is laid out first so that its objects have positions and bounds. An empty drawing
  // opens no preview. The picture and the modal preview live only for this call.
  LayOutDrawing(ScrollBox1);
  const QList<TDrawObject*> objects = DrawObjectsOf(ScrollBox1);
  if (objects.isEmpty()) return;
  const QPicture picture = DrawingPicture(objects, DrawingBounds(objects));
  TPrintPreviewForm preview(this);
  preview.assignMetafile(&picture);
  preview.exec();
}
