/*
 * Builds an About dialog: a black window with falling letters painted behind a card that holds the
 * logo, product name and version, two buttons and a link, plus a hidden picture that shows when
 * the card slides away. tmTimer ticks draw letters into the off-screen image fCanvas and repaint
 * only the cells they touched; paintEvent copies fCanvas to the screen. An event filter on the
 * dialog and several child widgets routes double-clicks, window drags and clicks on the link.
 * Opening pages, showing the pop-up menu and reading the clock go through OpenUrl, ExecPopupMenu
 * and NowMs, which the constructor sets.
 */
#include "about.h"

#include <QDesktopServices>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include "service_images.h"
#include "translation.h"

namespace {

// At kEggStep pixels every kEggMs, the card (x 48) takes 80 steps to pass the right edge of this
// 446-pixel width: 48 + 5 × 80 = 448.
constexpr int kClientWidth = 446;
constexpr int kClientHeight = 374;
constexpr int kEggMs = 5;
constexpr int kEggStep = 5;
// How far above the head a drop's tail is erased, in rows.
constexpr int kTailLength = 40;
// A click that closes a menu arrives at its button this soon after; it must not reopen it.
constexpr qint64 kMenuReopenMs = 100;

// White captions and a dark grey button face, so the text reads on the black card.
void SetWhiteText(QWidget* w) {
  QPalette pal = w->palette();
  pal.setColor(QPalette::WindowText, Qt::white);
  pal.setColor(QPalette::ButtonText, Qt::white);
  pal.setColor(QPalette::Button, QColor(40, 40, 40));
  w->setPalette(pal);
}

// autoDefault is off so that a focused button does not become the default that Enter presses.
QPushButton* CardButton(const QString& caption, const char* name, QRect bounds, QWidget* parent) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setGeometry(bounds);
  b->setFont(TahomaFont(16));
  b->setAutoDefault(false);
  SetWhiteText(b);
  return b;
}

}  // namespace

TAboutBox::TAboutBox(const TAboutInfo& info, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      fInfo(info),
      fRandom(QRandomGenerator::global()->generate()) {
  setObjectName(QStringLiteral("AboutBox"));
  setAttribute(Qt::WA_DeleteOnClose);
  setFont(TahomaFont(11));
  setFixedSize(kClientWidth, kClientHeight);
  QPalette black = palette();
  black.setColor(QPalette::Window, Qt::black);
  setPalette(black);
  // paintEvent fills the black itself, so the background need not be filled first.
  setAutoFillBackground(false);
  OpenUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
  ExecPopupMenu = [](QMenu* menu, const QPoint& at) { menu->exec(at); };
  // The static clock is shared by every instance and starts on the first call, so NowMs counts
  // milliseconds from then.
  NowMs = [] {
    static QElapsedTimer clock;
    if (!clock.isValid()) clock.start();
    return clock.elapsed();
  };

  // The hidden picture's frame stays hidden until Image1 is double-clicked.
  PanelEgg = new QFrame(this);
  PanelEgg->setObjectName(QStringLiteral("PanelEgg"));
  PanelEgg->resize(324, 220);
  PanelEgg->hide();
  ImageEgg = new QLabel(PanelEgg);
  ImageEgg->setObjectName(QStringLiteral("ImageEgg"));
  ImageEgg->setGeometry(2, 0, 320, 220);
  ImageEgg->setScaledContents(true);

  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setGeometry(48, 42, 350, 291);
  Panel1->setAutoFillBackground(true);
  QPalette card = Panel1->palette();
  card.setColor(QPalette::Window, Qt::black);
  card.setColor(QPalette::WindowText, Qt::white);
  Panel1->setPalette(card);

  Image2 = new QLabel(Panel1);
  Image2->setObjectName(QStringLiteral("Image2"));
  Image2->setGeometry(3, 3, 344, 105);
  Image2->setScaledContents(true);

  Bevel1 = new QFrame(Panel1);
  Bevel1->setObjectName(QStringLiteral("Bevel1"));
  Bevel1->setGeometry(9, 122, 34, 34);
  Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
  Image1 = new QLabel(Bevel1);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setGeometry(1, 1, 32, 32);
  Image1->setPixmap(ServiceImage(QStringLiteral("app"), QSize(32, 32), devicePixelRatioF()));

  Label2 = new QLabel(fInfo.ProductName + u' ' + fInfo.Version, Panel1);
  Label2->setObjectName(QStringLiteral("Label2"));
  Label2->setGeometry(49, 122, 290, 40);
  Label2->setFont(TahomaFont(16));
  Label2->setWordWrap(true);
  Label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  SetWhiteText(Label2);

  BitBtn1 = CardButton(Translate(QStringLiteral("OK")), "BitBtn1", QRect(49, 224, 122, 33), Panel1);
  BitBtn2 = CardButton(Translate(QStringLiteral("Info")), "BitBtn2", QRect(177, 224, 122, 33), Panel1);
  BitBtn2->setIcon(QIcon(ServiceImage(QStringLiteral("arrow"), QSize(16, 16), devicePixelRatioF())));
  BitBtn2->setLayoutDirection(Qt::RightToLeft);  // the arrow at the button's right

  Label5 = new QLabel(HomePage().host(), Panel1);
  Label5->setObjectName(QStringLiteral("Label5"));
  Label5->setToolTip(HomePage().toString());
  QFont linkFont(QStringLiteral("MS Sans Serif"));
  linkFont.setPixelSize(11);
  linkFont.setUnderline(true);
  Label5->setFont(linkFont);
  QPalette lime = Label5->palette();
  lime.setColor(QPalette::WindowText, QColor(0, 255, 0));
  Label5->setPalette(lime);
  Label5->setAlignment(Qt::AlignCenter);
  Label5->setCursor(Qt::PointingHandCursor);
  // Across the full card width, 22 pixels above its bottom: y = 291 − 22 = 269.
  Label5->setGeometry(0, Panel1->height() - 22, Panel1->width(), 18);

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  Credits1 = PopupMenu1->addAction(Translate(QStringLiteral("Acknowledgements...")));
  Credits1->setObjectName(QStringLiteral("Credits1"));
  Howtouninstall1 = PopupMenu1->addAction(Translate(QStringLiteral("How to uninstall...")));
  Howtouninstall1->setObjectName(QStringLiteral("Howtouninstall1"));

  tmTimer = new QTimer(this);
  tmTimer->setObjectName(QStringLiteral("tmTimer"));
  TimerEgg = new QTimer(this);
  TimerEgg->setObjectName(QStringLiteral("TimerEgg"));
  TimerEgg->setInterval(kEggMs);

  connect(tmTimer, &QTimer::timeout, this, &TAboutBox::tmTimerTimer);
  connect(TimerEgg, &QTimer::timeout, this, &TAboutBox::TimerEggTimer);
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::close);
  connect(BitBtn2, &QPushButton::clicked, this, &TAboutBox::BitBtn2Click);
  connect(Credits1, &QAction::triggered, this, &TAboutBox::Credits1Click);
  connect(Howtouninstall1, &QAction::triggered, this, &TAboutBox::Howtouninstall1Click);
  // The buttons, Bevel1 and PanelEgg are not filtered, so their own clicks are handled normally.
  for (QWidget* w : std::initializer_list<QWidget*>{this, ImageEgg, Panel1, Image1, Label2, Image2, Label5})
    w->installEventFilter(this);

  // FormCreate.
  fAlphabet = QStringLiteral("zuz");
  // fAlphabet is set before the timer starts, because every tick draws its letters from it.
  StartAnimation();
  setWindowTitle(Translate(QStringLiteral("About %s")).replace(QStringLiteral("%s"), fInfo.ProductName));
  HighDPIImageYukle();
  // Centred in the dialog: ((446 − 324) / 2, (374 − 220) / 2) = (61, 77).
  PanelEgg->move((width() - PanelEgg->width()) / 2, (height() - PanelEgg->height()) / 2);
  // Under the card, which slides away to show it.
  PanelEgg->lower();
  // Centres the dialog on the available area of its screen.
  if (const QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
  // The pictures follow the monitor's resolution.
  winId();
  if (QWindow* w = windowHandle()) connect(w, &QWindow::screenChanged, this, &TAboutBox::HighDPIImageYukle);
}

QUrl TAboutBox::HomePage() const {
  // Resolving "/" drops the address's path, query and fragment and keeps its host; the scheme is
  // then forced to https.
  QUrl url = fInfo.MakerAddress.resolved(QUrl(QStringLiteral("/")));
  url.setScheme(QStringLiteral("https"));
  return url;
}

QUrl TAboutBox::CreditsPage() const {
  return HomePage().resolved(QUrl(QStringLiteral("/blog/credits-and-acknowledgements/")));
}

QUrl TAboutBox::UninstallPage() const {
  return HomePage().resolved(QUrl(QStringLiteral("/blog/how-to-uninstall-quorvane-software/")));
}

// Reloads the logo and the hidden picture at the current device pixel ratio. This runs at
// construction and again whenever the window moves to another screen.
void TAboutBox::HighDPIImageYukle() {
  const qreal dpr = devicePixelRatioF();
  Image2->setPixmap(ServiceImage(QStringLiteral("logo"), QSize(344, 105), dpr));
  ImageEgg->setPixmap(ServiceImage(QStringLiteral("cat"), QSize(320, 214), dpr));
}

void TAboutBox::StartAnimation() {
  fTicks = 0;
  // The size comes from frameGeometry, so it includes the window frame as well as the client area.
  bitmapWidth = frameGeometry().width();
  bitmapHeight = frameGeometry().height();
  LayOut();
  tmTimer->setInterval(kTickMs);
  tmTimer->start();
}

void TAboutBox::LayOut() {
  // The size is clamped to at least 1 × 1, so a zero size still yields a valid image.
  fCanvas = QImage(std::max(bitmapWidth, 1), std::max(bitmapHeight, 1), QImage::Format_RGB32);
  fCanvas.fill(Qt::black);
  charWidth = 8;
  charHeight = 12;
  // Letter cells are 8 × 12 pixels. For example, 446 × 374 gives 55 columns and 31 rows.
  matrixWidth = bitmapWidth / charWidth;
  matrixHeight = bitmapHeight / charHeight;
  Seed();
  update();
}

// Places two drops per column (i % matrixWidth), capped at kMaxDrops. Each gets a random head row,
// a speed of 1 to 3 and an intensity of 0 to 99. With zero columns the loop never runs, so there
// is no modulo by zero.
void TAboutBox::Seed() {
  fDrops.clear();
  for (int i = 0; i < 2 * matrixWidth && int(fDrops.size()) < kMaxDrops; ++i)
    fDrops.push_back({i % matrixWidth, int(fRandom.bounded(std::max(matrixHeight, 1))),
                      int(fRandom.bounded(1, 4)), int(fRandom.bounded(100))});
}

// Scales a green-tinted colour by intensity, with dim at a third of bright. At intensity 100, b =
// 255 gives bright (150, 255, 100) and dim (50, 85, 33).
void TAboutBox::DropColors(int intensity, QColor& bright, QColor& dim) {
  const int b = intensity * 255 / 100;
  bright = QColor(b * 150 / 255, b, b * 100 / 255);
  const int d = b / 3;
  dim = QColor(d * 150 / 255, d, d * 100 / 255);
}

// Erases the cell kTailLength rows above the head and draws one random letter of fAlphabet: dim in
// the row above the head and bright at the head. It returns the union of the cells it painted.
QRect TAboutBox::DrawLetter(QPainter& p, const TDrop& drop) {
  const QString letter = fAlphabet.mid(fRandom.bounded(int(fAlphabet.size())), 1);
  int tail = drop.Head - kTailLength;
  while (tail < 0) tail += matrixHeight + 1;
  const int x = drop.Column * charWidth;
  const QRect tailCell(x, tail * charHeight, charWidth, charHeight);
  p.fillRect(tailCell, Qt::black);
  QColor bright, dim;
  DropColors(drop.Intensity, bright, dim);
  QRect touched = tailCell;
  auto drawAt = [&](int row, const QColor& colour) {
    const QRect cell(x, row * charHeight, charWidth, charHeight);
    p.fillRect(cell, Qt::black);
    p.setPen(colour);
    p.drawText(cell, Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, letter);
    touched |= cell;
  };
  if (drop.Head > 0) drawAt(drop.Head - 1, dim);
  drawAt(drop.Head, bright);
  return touched;
}

// Draws every drop. A drop of speed n moves down one row only on ticks divisible by n, so speed 1
// is the fastest. Once past row matrixHeight + 1, a drop restarts at the top with a new speed and
// intensity.
void TAboutBox::tmTimerTimer() {
  QPainter p(&fCanvas);
  QFont font = this->font();
  font.setPixelSize(12);
  // Letters in their exact colours, without blending into the black.
  font.setStyleStrategy(QFont::NoAntialias);
  p.setFont(font);
  QRegion dirty;
  for (TDrop& drop : fDrops) {
    dirty += DrawLetter(p, drop);
    if (fTicks % drop.Speed == 0) {
      ++drop.Head;
      if (drop.Head > matrixHeight + 1) {
        drop.Head = 0;
        drop.Speed = int(fRandom.bounded(1, 4));
        drop.Intensity = int(fRandom.bounded(100));
      }
    }
  }
  ++fTicks;
  p.end();
  // Only the cells drawn this tick reach the screen.
  update(dirty);
}

void TAboutBox::paintEvent(QPaintEvent* e) {
  QPainter p(this);
  // The area outside fCanvas stays black because of this fill.
  p.fillRect(e->rect(), Qt::black);
  p.drawImage(e->rect(), fCanvas, e->rect());
}

void TAboutBox::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  // LayOut reuses bitmapWidth and bitmapHeight from StartAnimation, so a resize clears the canvas
  // and reseeds the drops at the same size.
  LayOut();
}

void TAboutBox::TimerEggTimer() {
  Panel1->move(Panel1->x() + kEggStep, Panel1->y());
  // Stops once the card's left edge is past the dialog's right edge.
  if (Panel1->x() > width()) TimerEgg->stop();
}

void TAboutBox::Image1DblClick() {
  // Ignored while the card is sliding. Otherwise it shows the picture underneath and starts the
  // slide.
  if (TimerEgg->isActive()) return;
  PanelEgg->show();
  TimerEgg->start();
}

void TAboutBox::ImageEggDblClick() {
  if (TimerEgg->isActive()) return;
  PanelEgg->hide();
  // Puts the card back at the horizontal centre: (446 − 350) / 2 = 48, its starting x.
  Panel1->move((width() - Panel1->width()) / 2, Panel1->y());
}

void TAboutBox::BitBtn2Click() {
  QWidget* button = BitBtn2;
  // A click that closes the menu also reaches this button. If it comes within kMenuReopenMs of the
  // last close, for the same menu and button, it is swallowed, and the record is cleared so the
  // next click opens the menu.
  if (fLastMenu == PopupMenu1 && fLastMenuButton == button && NowMs() - fLastMenuClosed < kMenuReopenMs) {
    fLastMenu = nullptr;
    fLastMenuButton = nullptr;
    return;
  }
  ExecPopupMenu(PopupMenu1, button->mapToGlobal(QPoint(0, button->height())));
  // The default ExecPopupMenu blocks in exec until the menu closes, so this records the time of
  // closing.
  fLastMenuClosed = NowMs();
  fLastMenu = PopupMenu1;
  fLastMenuButton = button;
}

void TAboutBox::Open(const QUrl& url) {
  // A browser that cannot be started is no error of ours.
  if (OpenUrl) OpenUrl(url);
}

void TAboutBox::Label5Click() { Open(HomePage()); }
void TAboutBox::Credits1Click() { Open(CreditsPage()); }
void TAboutBox::Howtouninstall1Click() { Open(UninstallPage()); }

void TAboutBox::FormMouseDown(QMouseEvent* e) {
  // A right press does not start a window drag.
  if (e->button() == Qt::RightButton) return;
  dragging = true;
  const QPoint p = e->globalPosition().toPoint();
  dx = p.x();
  dy = p.y();
}

void TAboutBox::FormMouseMove(QMouseEvent* e) {
  if (!dragging) return;
  const QPoint p = e->globalPosition().toPoint();
  // Moves the window by the pointer's change since the last event, then takes the new position as
  // the reference.
  move(x() + p.x() - dx, y() + p.y() - dy);
  dx = p.x();
  dy = p.y();
}

void TAboutBox::FormMouseUp(QMouseEvent*) { dragging = false; }

bool TAboutBox::eventFilter(QObject* watched, QEvent* e) {
  // Double-clicks on Image1 and ImageEgg are consumed. A press or move on any watched widget
  // except Label5 drags the window, and every release ends the drag. A left release on Label5
  // opens the home page only if it lands inside the label, so moving off before releasing cancels
  // the click.
  switch (e->type()) {
    case QEvent::MouseButtonDblClick:
      if (watched == Image1) {
        Image1DblClick();
        return true;
      }
      if (watched == ImageEgg) {
        ImageEggDblClick();
        return true;
      }
      break;
    case QEvent::MouseButtonPress:
      if (watched != Label5) FormMouseDown(static_cast<QMouseEvent*>(e));
      break;
    case QEvent::MouseMove:
      if (watched != Label5) FormMouseMove(static_cast<QMouseEvent*>(e));
      break;
    case QEvent::MouseButtonRelease:
      FormMouseUp(static_cast<QMouseEvent*>(e));
      if (watched == Label5) {
        auto* me = static_cast<QMouseEvent*>(e);
        if (me->button() == Qt::LeftButton && Label5->rect().contains(me->position().toPoint()))
          Label5Click();
        return true;
      }
      break;
    default:
      break;
  }
  return QDialog::eventFilter(watched, e);
}
