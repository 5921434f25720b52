// The Help menu's windows of the maker's services: feedback, about, and the update notice
// with its on/off item; and the settings that say where those services live.
#include <QAction>
#include <QEvent>
#include <QTimer>
#include <QUrl>

#include "about.h"
#include "feedback.h"
#include "https.h"
#include "inifile.h"
#include "main.h"
#include "newver.h"

namespace {

const QString kMaker = QStringLiteral("Maker");
const QString kSetup = QStringLiteral("Setup");
const QString kFeedbackPath = QStringLiteral("/php/feedback.php");

// The maker's site over HTTPS, whatever scheme its base address was written with.
QUrl MakerSite(const QString& baseAddress, const QString& path) {
  QUrl url(baseAddress);
  url.setScheme(QStringLiteral("https"));
  return url.resolved(QUrl(path));
}

// Runs `action` once, on the next pass of the event loop after `window` is first shown:
// the window is on screen before anything is asked of the network.
class TFirstShowWatcher : public QObject {
 public:
  TFirstShowWatcher(QWidget* window, std::function<void()> action)
      : QObject(window), fAction(std::move(action)) {
    window->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::Show) {
      watched->removeEventFilter(this);
      QTimer::singleShot(0, parent(), fAction);
      deleteLater();
    }
    return false;
  }

 private:
  std::function<void()> fAction;
};

}  // namespace

void TAppForm::ConnectHelpCommands() {
  ShowModalWindow = [](QDialog* window) { window->exec(); };
  connect(SendFeedback1, &QAction::triggered, this, &TAppForm::SendFeedback1Click);
  connect(About1, &QAction::triggered, this, &TAppForm::About1Click);
  connect(UpdateNotifications1, &QAction::triggered, this, &TAppForm::UpdateNotifications1Click);
  new TFirstShowWatcher(this, [this] { StartUpdateCheck(); });
}

void TAppForm::ReadServiceSettings(const TIniFile& ini) {
  FeedbackAddress = ini.ReadString(kMaker, QStringLiteral("FeedbackAddress"),
                                   MakerSite(MakerBaseAddress, kFeedbackPath).toString())
                        .trimmed();
  VersionAddress = ini.ReadString(kMaker, QStringLiteral("VersionAddress"), QString()).trimmed();
  CACertificates = ini.ReadString(kMaker, QStringLiteral("CACertificates"), QString()).trimmed();
  UpdateNotificationsOn = ini.ReadBool(kSetup, QStringLiteral("UpdateNotifications"), true);
}

void TAppForm::WriteServiceSettings(TIniFile& ini) const {
  // Written as they were read: an address the program does not use stays for the user to mend.
  ini.WriteString(kMaker, QStringLiteral("FeedbackAddress"), FeedbackAddress);
  ini.WriteString(kMaker, QStringLiteral("VersionAddress"), VersionAddress);
  ini.WriteString(kMaker, QStringLiteral("CACertificates"), CACertificates);
  ini.WriteBool(kSetup, QStringLiteral("UpdateNotifications"), UpdateNotificationsOn);
}

void TAppForm::SendFeedback1Click() {
  QUrl address = HttpsAddress(FeedbackAddress);
  if (address.isEmpty()) address = MakerSite(MakerBaseAddress, kFeedbackPath);
  ShowModalWindow(new TFeedbackForm({AppProductName, AppTitle, AppVersion, address, CACertificates}));
}

void TAppForm::About1Click() {
  auto* box = new TAboutBox({AppProductName, AppVersion, QUrl(MakerBaseAddress)});
  box->OpenUrl = OpenUrl;
  ShowModalWindow(box);
}

void TAppForm::UpdateNotifications1Click() { UpdateNotificationsOn = UpdateNotifications1->isChecked(); }

void TAppForm::StartUpdateCheck() {
  if (UpdateCheck1) return;
  // With notices switched off there is nothing to learn, and the server is not asked.
  const QUrl address = UpdateNotificationsOn ? HttpsAddress(VersionAddress) : QUrl();
  UpdateCheck1 = new TUpdateCheck(
      {address, CACertificates, AppVersion, AppProductName, MakerSite(MakerBaseAddress, QStringLiteral("/"))},
      this);
  connect(UpdateCheck1, &TUpdateCheck::Finished, this, [this] {
    UpdateNotifications1->setEnabled(true);
    UpdateNotifications1->setChecked(UpdateNotificationsOn);
    if (TNewVer* notice = UpdateCheck1->Notice()) notice->OpenUrl = OpenUrl;
  });
  UpdateCheck1->Start([this] { return UpdateNotificationsOn; });
}
