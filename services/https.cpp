#include "https.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QTimer>

namespace {

// A certificate file larger than this is not one.
constexpr qint64 kMaxCertificateFileSize = 4 << 20;

QNetworkRequest MakeRequest(const QUrl& url, const QString& caCertificatesFile) {
  QNetworkRequest request(url);
  request.setSslConfiguration(TrustedSslConfiguration(caCertificatesFile));
  request.setRawHeader("Connection", "close");
  request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  // Aborts when nothing moves for this long: first the connection and handshake, then the
  // wait for the response.
  request.setTransferTimeout(std::max(kConnectLimitMs, kResponseLimitMs));
  return request;
}

// A server that trickles its answer a byte at a time keeps the transfer limit from ever
// running out; the request as a whole still ends when both limits have passed.
QNetworkReply* Armed(QNetworkReply* reply) {
  auto* limit = new QTimer(reply);
  limit->setSingleShot(true);
  QObject::connect(limit, &QTimer::timeout, reply, &QNetworkReply::abort);
  limit->start(kConnectLimitMs + kResponseLimitMs);
  return reply;
}

// Swallows the user's input while it lives: a click or key pressed while a request waits is
// dropped, not delivered once the answer is in (a second Send would post twice).
class TInputBlocker : public QObject {
 public:
  TInputBlocker() { qApp->installEventFilter(this); }
  ~TInputBlocker() override { qApp->removeEventFilter(this); }

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    switch (e->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::Wheel:
      case QEvent::TouchBegin:
      case QEvent::TouchUpdate:
      case QEvent::TouchEnd:
        return true;
      case QEvent::Close:
        // The user's close box waits too; the program's own windows may still close.
        return e->spontaneous();
      default:
        return false;
    }
  }
};

}  // namespace

QUrl HttpsAddress(const QString& text) {
  const QString trimmed = text.trimmed();
  const QUrl url(trimmed, QUrl::StrictMode);
  if (!url.isValid() || url.scheme().compare(u"https", Qt::CaseInsensitive) != 0 || url.host().isEmpty() ||
      trimmed.contains(u' '))
    return QUrl();
  return url;
}

QSslConfiguration TrustedSslConfiguration(const QString& caCertificatesFile) {
  QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
  conf.setPeerVerifyMode(QSslSocket::VerifyPeer);
  if (caCertificatesFile.trimmed().isEmpty()) return conf;
  QFile file(caCertificatesFile.trimmed());
  if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxCertificateFileSize) return conf;
  const QList<QSslCertificate> extra = QSslCertificate::fromData(file.readAll(), QSsl::Pem);
  if (extra.isEmpty()) return conf;
  // Setting the list by hand ends the loading of system certificates on demand, so the
  // system's are put in explicitly.
  conf.setCaCertificates(QSslConfiguration::systemCaCertificates() + extra);
  return conf;
}

QByteArray EncodeForm(const TFormFields& fields) {
  QByteArray body;
  for (const auto& [name, value] : fields) {
    if (!body.isEmpty()) body += '&';
    body += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
  }
  return body;
}

QNetworkReply* StartHttpsGet(QNetworkAccessManager* manager, const QUrl& url,
                             const QString& caCertificatesFile) {
  return Armed(manager->get(MakeRequest(url, caCertificatesFile)));
}

QNetworkReply* StartHttpsPost(QNetworkAccessManager* manager, const QUrl& url, const TFormFields& fields,
                              const QString& caCertificatesFile) {
  QNetworkRequest request = MakeRequest(url, caCertificatesFile);
  request.setHeader(QNetworkRequest::ContentTypeHeader,
                    QByteArrayLiteral("application/x-www-form-urlencoded"));
  return Armed(manager->post(request, EncodeForm(fields)));
}

std::optional<QByteArray> SuccessfulBody(QNetworkReply* reply) {
  if (!reply->isFinished() || reply->error() != QNetworkReply::NoError) return std::nullopt;
  if (reply->url().scheme() != u"https") return std::nullopt;
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  if (status < 200 || status > 299) return std::nullopt;
  return reply->readAll();
}

std::optional<QByteArray> PostFormAndWait(const QUrl& url, const TFormFields& fields,
                                          const QString& caCertificatesFile) {
  if (HttpsAddress(url.toString()).isEmpty()) return std::nullopt;
  QNetworkAccessManager manager;
  QNetworkReply* reply = StartHttpsPost(&manager, url, fields, caCertificatesFile);
  if (!reply->isFinished()) {
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Painting and timers go on; the user's clicks and keys are dropped meanwhile.
    TInputBlocker blocker;
    loop.exec();
  }
  std::optional<QByteArray> body = SuccessfulBody(reply);
  delete reply;
  return body;
}
