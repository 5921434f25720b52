// The program's few requests to the maker's web server. They go only over HTTPS with the
// server's certificate verified: the feedback carries the user's own text and e-mail
// address, and an answer from anyone on the path must not count as the maker's.
#pragma once
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

// The address when it is a usable https: address (scheme https, a host); otherwise an empty
// QUrl, which callers treat as "not set".
QUrl HttpsAddress(const QString& text);

// The system's trusted certificates plus those of the PEM file `caCertificatesFile` (may be
// empty; a missing or unreadable file adds none).
QSslConfiguration TrustedSslConfiguration(const QString& caCertificatesFile);

// An HTML form's body, application/x-www-form-urlencoded, the fields in the order given and
// every character outside the unreserved ones percent-encoded from UTF-8.
using TFormFields = QList<QPair<QString, QString>>;
QByteArray EncodeForm(const TFormFields& fields);

// How long a request may wait for the connection (the TLS handshake included) and then for
// the response; together they bound the whole request.
constexpr int kConnectLimitMs = 3000;
constexpr int kResponseLimitMs = 3000;

// Starts a request with the limits above armed: the reply is aborted when nothing moves for
// a limit, and in any case once both limits together have passed. Redirects may not leave
// HTTPS. The reply belongs to `manager`.
QNetworkReply* StartHttpsGet(QNetworkAccessManager* manager, const QUrl& url,
                             const QString& caCertificatesFile);
QNetworkReply* StartHttpsPost(QNetworkAccessManager* manager, const QUrl& url, const TFormFields& fields,
                              const QString& caCertificatesFile);

// The body of a finished reply that succeeded (no network or TLS error, a 2xx status);
// nothing otherwise.
std::optional<QByteArray> SuccessfulBody(QNetworkReply* reply);

// Posts the form and waits for the answer in a local event loop that keeps the windows
// painting but takes no user input. The body of a successful reply, or nothing. An address
// that is not https: is not contacted.
std::optional<QByteArray> PostFormAndWait(const QUrl& url, const TFormFields& fields,
                                          const QString& caCertificatesFile);
