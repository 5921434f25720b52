// A small HTTPS server on 127.0.0.1 inside the test process, with certificates made for the
// test run: the program's requests meet a real TLS handshake and a real HTTP exchange
// without leaving the machine.
#pragma once
#include <gtest/gtest.h>

#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>
#include <memory>
#include <vector>

// A certificate for 127.0.0.1 and its key, made with the openssl command.
struct TTestCertificate {
  QString CertificateFile;  // PEM
  QSslCertificate Certificate;
  QSslKey Key;
};

// Made once per test program: two unrelated certificates, the one the tests trust and one
// they do not.
class TTestCertificates {
 public:
  static TTestCertificates& Get() {
    static TTestCertificates certificates;
    return certificates;
  }
  const TTestCertificate& Trusted() const { return fTrusted; }
  const TTestCertificate& Untrusted() const { return fUntrusted; }

 private:
  TTestCertificates() : fTrusted(Make("trusted")), fUntrusted(Make("untrusted")) {}
  TTestCertificate Make(const QString& name) {
    const QString cert = fDir.filePath(name + ".pem"), key = fDir.filePath(name + ".key");
    QProcess openssl;
    openssl.start("openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                              "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
                              "subjectAltName=IP:127.0.0.1,DNS:localhost", "-keyout", key, "-out", cert});
    openssl.waitForFinished(30000);
    EXPECT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().toStdString();
    TTestCertificate made;
    made.CertificateFile = cert;
    QFile c(cert), k(key);
    if (c.open(QIODevice::ReadOnly)) made.Certificate = QSslCertificate(c.readAll(), QSsl::Pem);
    if (k.open(QIODevice::ReadOnly)) made.Key = QSslKey(k.readAll(), QSsl::Ec, QSsl::Pem);
    EXPECT_FALSE(made.Certificate.isNull());
    EXPECT_FALSE(made.Key.isNull());
    return made;
  }
  QTemporaryDir fDir;
  TTestCertificate fTrusted, fUntrusted;
};

// One request as the server read it.
struct TReceivedRequest {
  QByteArray Method, Path;
  QList<QPair<QByteArray, QByteArray>> Headers;  // names in lower case
  QByteArray Body;
  QByteArray Header(const QByteArray& name) const {
    for (const auto& [n, v] : Headers)
      if (n == name) return v;
    return {};
  }
  // The form's fields in the order they were sent, decoded.
  QList<QPair<QString, QString>> FormFields() const {
    QList<QPair<QString, QString>> fields;
    for (const QByteArray& pair : Body.split('&')) {
      const qsizetype eq = pair.indexOf('=');
      auto decode = [](QByteArray b) { return QUrl::fromPercentEncoding(b.replace('+', ' ')); };
      fields.append({decode(pair.left(eq)), decode(eq < 0 ? QByteArray() : pair.mid(eq + 1))});
    }
    return fields;
  }
};

class TLocalHttpsServer : public QObject {
 public:
  enum TMode {
    Answer,       // answers every request with Status and Body
    NeverAnswer,  // completes the handshake, reads the request, never answers
    NoHandshake,  // accepts the connection and stays silent: no TLS at all
  };

  explicit TLocalHttpsServer(TMode mode = Answer, bool trustedCertificate = true) : fMode(mode) {
    const TTestCertificate& cert =
        trustedCertificate ? TTestCertificates::Get().Trusted() : TTestCertificates::Get().Untrusted();
    if (mode == NoHandshake) {
      fServer = std::make_unique<QTcpServer>();
    } else {
      auto ssl = std::make_unique<QSslServer>();
      QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
      conf.setLocalCertificate(cert.Certificate);
      conf.setPrivateKey(cert.Key);
      conf.setPeerVerifyMode(QSslSocket::VerifyNone);
      ssl->setSslConfiguration(conf);
      fServer = std::move(ssl);
    }
    QObject::connect(fServer.get(), &QTcpServer::pendingConnectionAvailable, this, [this] { Accept(); });
    EXPECT_TRUE(fServer->listen(QHostAddress::LocalHost, 0));
  }

  int Status = 200;
  QByteArray Body = "OK";

  QUrl Url(const QString& path) const {
    return QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(fServer->serverPort()).arg(path));
  }
  const std::vector<TReceivedRequest>& Requests() const { return fRequests; }
  int Connections() const { return fConnections; }

 private:
  void Accept() {
    while (QTcpSocket* socket = fServer->nextPendingConnection()) {
      ++fConnections;
      fSockets.push_back(socket);
      if (fMode == NoHandshake) continue;
      auto buffer = std::make_shared<QByteArray>();
      QObject::connect(socket, &QIODevice::readyRead, this, [this, socket, buffer] {
        *buffer += socket->readAll();
        const qsizetype end = buffer->indexOf("\r\n\r\n");
        if (end < 0) return;
        TReceivedRequest r;
        const QList<QByteArray> lines = buffer->left(end).split('\n');
        const QList<QByteArray> first = lines[0].trimmed().split(' ');
        r.Method = first.value(0);
        r.Path = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
          const qsizetype colon = lines[i].indexOf(':');
          if (colon > 0)
            r.Headers.append({lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed()});
        }
        const qsizetype length = r.Header("content-length").toLongLong();
        if (buffer->size() < end + 4 + length) return;
        r.Body = buffer->mid(end + 4, length);
        buffer->clear();
        fRequests.push_back(r);
        if (fMode == NeverAnswer) return;
        socket->write("HTTP/1.1 " + QByteArray::number(Status) + " Status\r\nContent-Type: text/plain\r\n" +
                      "Content-Length: " + QByteArray::number(Body.size()) + "\r\nConnection: close\r\n\r\n" +
                      Body);
        socket->disconnectFromHost();
      });
    }
  }

  TMode fMode;
  std::unique_ptr<QTcpServer> fServer;
  std::vector<TReceivedRequest> fRequests;
  std::vector<QTcpSocket*> fSockets;
  int fConnections = 0;
};
