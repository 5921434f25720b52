/*
 * Shows a frameless, always-on-top notice in the primary screen's top-right corner saying that a
 * newer version can be downloaded, and runs the background check that creates it.
 * TUpdateCheck::Start fetches the version address, and ReplyFinished parses the body with
 * ParseVersionReply. It builds a TNewVer only when the version differs, no notice exists yet, the
 * shared Countdown is above zero and notifications are on. The notice's three timers reveal it
 * with a growing mask, count Countdown down once a second until CloseAnimated shrinks it away, and
 * recolour the link text while the cursor is over it. Pressing on the notice drags it; a left
 * click released on the text opens the link and closes it.
 */
#include "newver.h"

#include <QCursor>
#include <QDesktopServices>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "https.h"
#include "service_images.h"
#include "translation.h"

namespace {

// One millisecond, so the reveal runs from the event loop after the constructor has returned, not
// inside it.
constexpr int kStartMs = 1;
// One Countdown step a second: starting from 11, the eleventh tick brings it to 0 and the notice
// closes after about eleven seconds.
constexpr int kCountdownMs = 1000;
// The link's colour is polled rather than driven by enter and leave events.
constexpr int kLinkMs = 100;
constexpr int kMargin = 5;
// A version text longer than this is no version.
constexpr int kMaxVersionLength = 40;

// A rectangle of `r`'s centre with the given size.
QRect CentredIn(const QRect& r, QSize size) {
  // Example: for a 320x68 rect at the origin and size 1x68, the result is a one-pixel column at x
  // 159 over the full height.
  QRect c(QPoint(0, 0), size);
  c.moveCenter(r.center());
  return c;
}

}  // namespace

// A function-local static, so every TNewVer in the run decrements the same count.
qint64& TNewVer::Countdown() {
  static qint64 countdown = 11;
  return countdown;
}

// Builds the layout, places the window and starts all three timers at once; nothing is visible
// until TimerStartTimer calls show.
TNewVer::TNewVer(const TNewVerInfo& info, QWidget* editor)
    : QWidget(nullptr,
              Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      fInfo(info),
      fEditor(editor) {
  setObjectName(QStringLiteral("NewVer"));
  // Shown beside the editor without taking its keyboard focus, and as a tool window it adds
  // no button to the taskbar.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFont(TahomaFont(11));
  setCursor(Qt::ArrowCursor);
  // The default hands the address to the desktop's handler; Label2Click skips the call when the
  // function is empty.
  OpenUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };

  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
  Panel1->setAutoFillBackground(true);
  Image1 = new QLabel(Panel1);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setFixedSize(60, 60);
  Image1->setAlignment(Qt::AlignCenter);
  Image1->setPixmap(ServiceImage(QStringLiteral("app"), QSize(48, 48), devicePixelRatioF()));
  Panel2 = new QFrame(Panel1);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  Label1 = new QLabel(Panel2);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setFont(TahomaFont(13, true));
  Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  Label2 = new QLabel(Panel2);
  Label2->setObjectName(QStringLiteral("Label2"));
  Label2->setFont(TahomaFont(13, false, true));
  Label2->setAlignment(Qt::AlignCenter);
  Label2->setWordWrap(true);
  Label2->setCursor(Qt::PointingHandCursor);
  auto* labels = new QVBoxLayout(Panel2);
  labels->setContentsMargins(0, 2, 0, 2);
  labels->setSpacing(0);
  labels->addWidget(Label1);
  labels->addWidget(Label2, 1);
  Panel3 = new QFrame(Panel1);
  Panel3->setObjectName(QStringLiteral("Panel3"));
  // Button1 is placed by geometry, not by a layout, so it stays in the top-left of this narrow
  // column.
  Panel3->setFixedWidth(22);
  Button1 = new QPushButton(Panel3);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setGeometry(0, 0, 22, 22);
  Button1->setCursor(Qt::PointingHandCursor);
  Button1->setFocusPolicy(Qt::NoFocus);
  Button1->setIcon(QIcon(ServiceImage(QStringLiteral("close"), QSize(14, 14), devicePixelRatioF())));
  auto* row = new QHBoxLayout(Panel1);
  row->setContentsMargins(2, 2, 2, 2);
  row->setSpacing(2);
  row->addWidget(Image1, 0, Qt::AlignVCenter);
  row->addWidget(Panel2, 1);
  row->addWidget(Panel3);
  auto* whole = new QVBoxLayout(this);
  whole->setContentsMargins(0, 0, 0, 0);
  whole->addWidget(Panel1);

  TimerStart = new QTimer(this);
  TimerStart->setObjectName(QStringLiteral("TimerStart"));
  TimerStart->setInterval(kStartMs);
  TimerClose = new QTimer(this);
  TimerClose->setObjectName(QStringLiteral("TimerClose"));
  TimerClose->setInterval(kCountdownMs);
  TimerLink = new QTimer(this);
  TimerLink->setObjectName(QStringLiteral("TimerLink"));
  TimerLink->setInterval(kLinkMs);
  connect(TimerStart, &QTimer::timeout, this, &TNewVer::TimerStartTimer);
  connect(TimerClose, &QTimer::timeout, this, &TNewVer::TimerCloseTimer);
  connect(TimerLink, &QTimer::timeout, this, &TNewVer::TimerLinkTimer);
  connect(Button1, &QPushButton::clicked, this, &QWidget::close);
  // A press on any of these starts a drag. Button1 is not in the list, so clicking it closes the
  // notice and never drags it.
  for (QWidget* w : std::initializer_list<QWidget*>{this, Panel1, Image1, Label1, Panel3, Label2})
    w->installEventFilter(this);
  fAnimation = new QVariantAnimation(this);
  fAnimation->setDuration(kAnimationMs);
  // Each step clips the window to the animated rectangle; the window's own geometry never changes.
  connect(fAnimation, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& v) { setMask(v.toRect()); });

  // FormCreate: the top-right corner of the primary screen.
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  // Example: on a 1920-wide screen at the origin, x is 1920 - 320 - 5 = 1595 and y is 5.
  setGeometry(screen.x() + screen.width() - kClientWidth - kMargin, screen.y() + kMargin, kClientWidth,
              kClientHeight);
  Label1->setText(Translate(QStringLiteral("UPDATE AVAILABLE")));
  // Only the prefix goes through the catalogue; the product name and version are shown as given.
  Label2->setText(Translate(QStringLiteral("Click to download")) + u' ' + fInfo.ProductName + u' ' +
                  fInfo.Version);

  // The countdown starts here with the others, so the short wait before showing already counts
  // towards it.
  TimerStart->start();
  TimerClose->start();
  TimerLink->start();
}

// Stops itself so the reveal runs once. The mask is set before show, so the first frame is the
// thin column, not the whole window.
void TNewVer::TimerStartTimer() {
  TimerStart->stop();
  // Grows from a line through its centre outwards to the sides. The window keeps its bounds
  // and only its visible part changes, so a drag meanwhile is no matter.
  fAnimation->stop();
  fAnimation->setStartValue(CentredIn(rect(), QSize(1, height())));
  fAnimation->setEndValue(rect());
  setMask(CentredIn(rect(), QSize(1, height())));
  // Single-shot, so the connection goes away after the reveal and the notice then sits unmasked.
  connect(fAnimation, &QVariantAnimation::finished, this, &QWidget::clearMask, Qt::SingleShotConnection);
  show();
  fAnimation->start();
  // The editor keeps the keyboard; a window that has gone meanwhile is no matter.
  if (fEditor) fEditor->activateWindow();
}

void TNewVer::TimerCloseTimer() {
  // Decrements the count shared by the whole run. Stopping the timer at 0 keeps it from going
  // negative.
  --Countdown();
  if (Countdown() > 0) return;
  TimerClose->stop();
  CloseAnimated();
}

void TNewVer::CloseAnimated() {
  // A notice already closed, for example by Button1, is not animated or closed again.
  if (!isVisible()) return;
  // Shrinks to its centre, then hides.
  fAnimation->stop();
  fAnimation->setStartValue(rect());
  fAnimation->setEndValue(CentredIn(rect(), QSize(1, 1)));
  connect(
      fAnimation, &QVariantAnimation::finished, this,
      [this] {
        // Closing first and clearing the mask afterwards keeps the last tiny frame from flashing
        // back to full size.
        close();
        clearMask();
      },
      Qt::SingleShotConnection);
  fAnimation->start();
}

void TNewVer::TimerLinkTimer() {
  // The cursor's global position, mapped into Label2, decides the colour role: Highlight inside
  // its rect, WindowText outside. Both colours come from the application palette.
  const QPoint p = Label2->mapFromGlobal(QCursor::pos());
  const QPalette::ColorRole role = Label2->rect().contains(p) ? QPalette::Highlight : QPalette::WindowText;
  QPalette pal = Label2->palette();
  const QColor colour = QGuiApplication::palette().color(role);
  // setPalette is only called when the colour actually changes, not on every 100 ms tick.
  if (pal.color(QPalette::WindowText) == colour) return;
  pal.setColor(QPalette::WindowText, colour);
  Label2->setPalette(pal);
}

QUrl TNewVer::LinkTarget() const {
  const QUrl link = HttpsAddress(fInfo.DownloadLink.toString());
  // When HttpsAddress gives an empty address, the home page is used as stored.
  return link.isEmpty() ? fInfo.HomePage : link;
}

void TNewVer::Label2Click() {
  // A browser that cannot be started is no error of ours; the notice closes all the same.
  if (OpenUrl) OpenUrl(LinkTarget());
  close();
}

bool TNewVer::eventFilter(QObject* watched, QEvent* e) {
  // Cast for every event, but only read in the three mouse cases below.
  const auto* me = static_cast<QMouseEvent*>(e);
  switch (e->type()) {
    case QEvent::MouseButtonPress:
      // A press on the text never starts a drag, so the text works only as a link.
      if (watched == Label2) return false;
      if (me->button() != Qt::RightButton) {
        dragging = true;
        // dx and dy hold the last global cursor position; each move shifts the window by the
        // difference. Example: a press at (100,50) and a move to (110,55) move it 10 right and 5
        // down.
        dx = int(me->globalPosition().x());
        dy = int(me->globalPosition().y());
      }
      break;
    case QEvent::MouseMove:
      if (dragging) {
        const QPoint p = me->globalPosition().toPoint();
        move(x() + p.x() - dx, y() + p.y() - dy);
        dx = p.x();
        dy = p.y();
      }
      break;
    case QEvent::MouseButtonRelease:
      dragging = false;
      // A release outside the text's rect counts as no click, so a press can be cancelled by
      // moving off. A click that is handled is consumed.
      if (watched == Label2 && me->button() == Qt::LeftButton &&
          Label2->rect().contains(me->position().toPoint())) {
        Label2Click();
        return true;
      }
      break;
    default:
      break;
  }
  return QWidget::eventFilter(watched, e);
}

bool ParseVersionReply(const QByteArray& reply, QString& version, QUrl& link) {
  // Each line is trimmed, which also removes a CR. Trailing empty lines are dropped, so
  // "2.1\r\n\r\n" is one line. An empty line between the two makes three lines and is refused.
  QStringList lines = QString::fromUtf8(reply).split(u'\n');
  for (QString& line : lines) line = line.trimmed();
  while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  if (lines.isEmpty() || lines.size() > 2) return false;
  const QString v = lines[0];
  if (v.isEmpty() || v.size() > kMaxVersionLength) return false;
  // Only letters, digits and . - _ + are allowed. The outputs are written only when the whole
  // reply passes.
  for (QChar c : v)
    if (!c.isLetterOrNumber() && c != u'.' && c != u'-' && c != u'_' && c != u'+') return false;
  version = v;
  link = lines.size() > 1 ? HttpsAddress(lines[1]) : QUrl();
  return true;
}

// The editor is the parent, so the check is deleted along with it.
TUpdateCheck::TUpdateCheck(const TOptions& options, QWidget* editor)
    : QObject(editor), fOptions(options), fEditor(editor) {}

void TUpdateCheck::Start(std::function<bool()> notificationsOn) {
  // A second call while a check is in flight is ignored.
  if (fRunning) return;
  fRunning = true;
  fNotificationsOn = std::move(notificationsOn);
  const QUrl address = HttpsAddress(fOptions.VersionAddress.toString());
  if (address.isEmpty()) {
    // Queued, so Finished always comes after Start has returned, even without a request.
    QTimer::singleShot(0, this, &TUpdateCheck::ReplyFinished);
    return;
  }
  fManager = new QNetworkAccessManager(this);
  fReply = StartHttpsGet(fManager, address, fOptions.CACertificates);
  connect(fReply, &QNetworkReply::finished, this, &TUpdateCheck::ReplyFinished);
}

void TUpdateCheck::ReplyFinished() {
  QString version;
  QUrl link;
  std::optional<QByteArray> body;
  // There is no reply when no address was given: the body stays empty and no notice is made.
  if (fReply) {
    body = SuccessfulBody(fReply);
    // deleteLater, because this runs inside the reply's own finished signal.
    fReply->deleteLater();
    fReply = nullptr;
  }
  fRunning = false;
  // The countdown is the run's: once a notice has counted down, no other is shown.
  if (body && ParseVersionReply(*body, version, link) && version != fOptions.RunningVersion && !fNotice &&
      TNewVer::Countdown() > 0 && (!fNotificationsOn || fNotificationsOn())) {
    fNotice = new TNewVer({fOptions.ProductName, version, link, fOptions.HomePage}, fEditor);
    // It lives until the program ends, only hidden once closed; the editor's end frees it.
    if (fEditor) connect(fEditor, &QObject::destroyed, fNotice, &QObject::deleteLater);
  }
  // Emitted on every outcome, including failure and the case with no address.
  emit Finished();
}
