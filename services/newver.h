// The update notice: a small borderless window in the screen's top-right corner telling
// that a newer version can be downloaded; and the background check that learns of one.
#pragma once
#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <functional>

class QFrame;
class QLabel;
class QNetworkAccessManager;
class QNetworkReply;
class QVariantAnimation;
class QPushButton;
class QTimer;

struct TNewVerInfo {
  QString ProductName;
  QString Version;    // the new version as the maker's server reports it
  QUrl DownloadLink;  // may be empty: the home page is opened instead
  QUrl HomePage;
};

class TNewVer : public QWidget {
  Q_OBJECT
 public:
  // `editor`: the window that keeps the keyboard focus while the notice shows.
  TNewVer(const TNewVerInfo& info, QWidget* editor = nullptr);

  static constexpr int kClientWidth = 320;
  static constexpr int kClientHeight = 68;
  static constexpr int kAnimationMs = 100;

  QFrame* Panel1;
  QLabel* Image1;
  QFrame* Panel2;
  QLabel* Label1;
  QLabel* Label2;
  QFrame* Panel3;
  QPushButton* Button1;
  QTimer* TimerStart;
  QTimer* TimerClose;
  QTimer* TimerLink;

  void TimerStartTimer();
  void TimerCloseTimer();
  void TimerLinkTimer();
  void Label2Click();

  // The page a click on the text opens: the download link, or the home page without one.
  QUrl LinkTarget() const;

  // Seconds left until the notice closes, shared by the whole run: it starts at 11 and is
  // never reset, so a notice is shown at most once.
  static qint64& Countdown();

  // Opens a web page. Tests replace it.
  std::function<bool(const QUrl&)> OpenUrl;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void CloseAnimated();
  TNewVerInfo fInfo;
  QPointer<QWidget> fEditor;
  QVariantAnimation* fAnimation;  // the visible part while it opens or closes
  bool dragging = false;
  int dx = 0, dy = 0;
};

// What the maker's server says about the newest version: two lines of text, the version and
// the download link. False for anything else; a link that is not https: is dropped.
bool ParseVersionReply(const QByteArray& reply, QString& version, QUrl& link);

// Asks the maker's server once, in the background, which version is the newest, and shows
// the notice when it differs from the running one. Any failure is silent.
class TUpdateCheck : public QObject {
  Q_OBJECT
 public:
  struct TOptions {
    QUrl VersionAddress;  // empty, or not https:, means no check
    QString CACertificates;
    QString RunningVersion;
    QString ProductName;
    QUrl HomePage;
  };
  TUpdateCheck(const TOptions& options, QWidget* editor);

  // Starts the check; `notificationsOn` is asked when the answer is in. Without an address
  // the check finishes at once (on the next pass of the event loop).
  void Start(std::function<bool()> notificationsOn);
  bool Running() const { return fRunning; }
  // The notice this check created, if any.
  TNewVer* Notice() const { return fNotice; }

 signals:
  // The check has run, whatever came of it.
  void Finished();

 private:
  void ReplyFinished();
  TOptions fOptions;
  QPointer<QWidget> fEditor;
  QNetworkAccessManager* fManager = nullptr;
  QNetworkReply* fReply = nullptr;
  std::function<bool()> fNotificationsOn;
  QPointer<TNewVer> fNotice;
  bool fRunning = false;
};
