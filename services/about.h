// The about window: the product name and version on a black card with the maker's links,
// letters falling behind the card, and a picture that the card slides away to show.
#pragma once
#include <QDialog>
#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QRandomGenerator>
#include <QUrl>
#include <functional>
#include <vector>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QTimer;

struct TAboutInfo {
  QString ProductName;
  QString Version;
  QUrl MakerAddress;  // the maker's site; its pages are opened over HTTPS
};

// One falling column of letters.
struct TDrop {
  int Column = 0;
  int Head = 0;       // the row of the brightest letter
  int Speed = 1;      // the head moves on every Speed-th tick, 1 to 3
  int Intensity = 0;  // 0 to 99
};

class TAboutBox : public QDialog {
  Q_OBJECT
 public:
  explicit TAboutBox(const TAboutInfo& info, QWidget* parent = nullptr);

  static constexpr int kMaxDrops = 5000;
  static constexpr int kTickMs = 50;

  QFrame* PanelEgg;
  QLabel* ImageEgg;
  QFrame* Panel1;
  QLabel* Image2;
  QFrame* Bevel1;
  QLabel* Image1;
  QLabel* Label2;
  QPushButton* BitBtn1;
  QPushButton* BitBtn2;
  QLabel* Label5;
  QMenu* PopupMenu1;
  QAction *Credits1, *Howtouninstall1;
  QTimer* tmTimer;
  QTimer* TimerEgg;

  void tmTimerTimer();
  void TimerEggTimer();
  void Image1DblClick();
  void ImageEggDblClick();
  void BitBtn2Click();
  void Label5Click();
  void Credits1Click();
  void Howtouninstall1Click();
  void HighDPIImageYukle();

  // The three pages the window links to.
  QUrl HomePage() const;
  QUrl CreditsPage() const;
  QUrl UninstallPage() const;

  // The animation's state, for the curious.
  std::vector<TDrop>& Drops() { return fDrops; }
  qint64 TickCount() const { return fTicks; }
  int MatrixWidth() const { return matrixWidth; }
  int MatrixHeight() const { return matrixHeight; }
  // What the letters have drawn so far, in client coordinates.
  const QImage& Canvas() const { return fCanvas; }

  // A drop's bright and dim colours at an intensity of 0 to 99.
  static void DropColors(int intensity, QColor& bright, QColor& dim);

  // Seams the tests replace: opening a web page, running a pop-up menu at a screen point
  // until it closes, and the clock in milliseconds.
  std::function<bool(const QUrl&)> OpenUrl;
  std::function<void(QMenu*, const QPoint&)> ExecPopupMenu;
  std::function<qint64()> NowMs;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void StartAnimation();
  void LayOut();
  void Seed();
  QRect DrawLetter(QPainter& p, const TDrop& drop);
  void FormMouseDown(QMouseEvent* e);
  void FormMouseMove(QMouseEvent* e);
  void FormMouseUp(QMouseEvent* e);
  void Open(const QUrl& url);

  TAboutInfo fInfo;
  QString fAlphabet;
  std::vector<TDrop> fDrops;
  qint64 fTicks = 0;
  QImage fCanvas;  // the window's own surface: the letters stay where they were drawn
  QRandomGenerator fRandom;
  int matrixWidth = 0, matrixHeight = 0;
  int charWidth = 8, charHeight = 12;
  int bitmapWidth = 0, bitmapHeight = 0;
  bool dragging = false;
  int dx = 0, dy = 0;
  // The menu that was open last, the button it was opened from and when it closed.
  QPointer<QMenu> fLastMenu;
  QPointer<QWidget> fLastMenuButton;
  qint64 fLastMenuClosed = 0;
};
