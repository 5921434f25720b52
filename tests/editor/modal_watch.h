// Works a modal window from inside its own event loop: the test says what to do with the next
// modal window once it shows, then opens it.
#pragma once
#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

class TModalWatch {
 public:
  TModalWatch() = default;
  TModalWatch(const TModalWatch&) = delete;
  TModalWatch& operator=(const TModalWatch&) = delete;
  ~TModalWatch() {
    for (auto& t : fTimers) delete t.data();
  }

  // Runs `act` with the next modal window once it shows.
  void WhenModalShows(std::function<void(QWidget*)> act) {
    auto* timer = new QTimer;
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
      QWidget* w = QApplication::activeModalWidget();
      if (!w || !w->isVisible()) return;
      timer->stop();
      act(w);
    });
    timer->start();
    fTimers.append(timer);
  }

 private:
  QList<QPointer<QTimer>> fTimers;
};
