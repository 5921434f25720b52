// TRotationForm: the small "Rotate Object" dialog. Moving its track bar turns the object
// live; OK keeps the turn, Cancel (or Escape, or closing the window) puts it back.
#pragma once
#include <QDialog>

class QLabel;
class QPushButton;
class QSlider;
class TDrawObject;

class TRotationForm : public QDialog {
  Q_OBJECT
 public:
  // The message the dialog posts itself after every move of the track bar (the first user
  // message number plus 100): the turn is made once per pass through the event queue.
  static constexpr int WM_APPLY_ROTATION = 0x0464;
  static constexpr int ClientWidth = 218;
  static constexpr int ClientHeight = 122;

  explicit TRotationForm(QWidget* owner);

  // The object being turned; the caller opens its transform before showing the dialog
  // and closes it afterwards.
  TDrawObject* RotationObject = nullptr;

  QLabel* lblAngle = nullptr;
  QSlider* TrackBar1 = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;

  void FormShow();
  void TrackBar1Change();
  void ApplyPendingRotation();
  void UpdateAngleLabel();

  // Puts the object back at the angle the track bar had when the dialog opened.
  void reject() override;

 protected:
  void showEvent(QShowEvent* e) override;
  bool event(QEvent* e) override;

 private:
  bool fMessagePending = false;
  // Whether this dialog has turned the object at all, and from where it started.
  bool fRotated = false;
  int fStartPosition = 0;
};
