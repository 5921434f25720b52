// The rotate dialog.
#include "rotation.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QSlider>

#include "Glyphon1.h"
#include "translation.h"

namespace {
const QEvent::Type kApplyRotationEvent = static_cast<QEvent::Type>(TRotationForm::WM_APPLY_ROTATION);
const QString kAngleCaption = QStringLiteral("&Rotation Angle: ");
}  // namespace

TRotationForm::TRotationForm(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("RotationForm"));
  setWindowTitle(QStringLiteral("Rotate Object"));
  setFixedSize(ClientWidth, ClientHeight);

  TrackBar1 = new QSlider(Qt::Horizontal, this);
  TrackBar1->setObjectName(QStringLiteral("TrackBar1"));
  TrackBar1->setGeometry(21, 45, 173, 23);
  TrackBar1->setRange(-180, 180);
  TrackBar1->setTickInterval(5);
  TrackBar1->setTickPosition(QSlider::NoTicks);

  lblAngle = new QLabel(kAngleCaption + QStringLiteral("0"), this);
  lblAngle->setObjectName(QStringLiteral("lblAngle"));
  lblAngle->move(30, 22);
  lblAngle->setBuddy(TrackBar1);

  // Two buttons side by side where the layout had OK alone, so that a turn tried out can
  // be taken back.
  btnOK = new QPushButton(QStringLiteral("&OK"), this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnOK->setGeometry(28, 79, 75, 25);
  btnOK->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  btnCancel->setGeometry(115, 79, 75, 25);

  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(TrackBar1, &QSlider::valueChanged, this, &TRotationForm::TrackBar1Change);
}

void TRotationForm::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (!e->spontaneous()) FormShow();
}

void TRotationForm::FormShow() {
  fStartPosition = TrackBar1->value();
  UpdateAngleLabel();
}

void TRotationForm::UpdateAngleLabel() {
  lblAngle->setText(Translate(kAngleCaption) + QString::number(TrackBar1->value()));
  lblAngle->adjustSize();
}

void TRotationForm::TrackBar1Change() {
  fMessagePending = true;
  QCoreApplication::postEvent(this, new QEvent(kApplyRotationEvent));
  UpdateAngleLabel();
}

bool TRotationForm::event(QEvent* e) {
  if (e->type() == kApplyRotationEvent) {
    ApplyPendingRotation();
    return true;
  }
  return QDialog::event(e);
}

void TRotationForm::ApplyPendingRotation() {
  // Only the first message after a move turns the object, to the position the track bar
  // has by then; those queued behind it find nothing pending.
  if (!fMessagePending) return;
  fMessagePending = false;
  if (!RotationObject) return;
  RotationObject->Rotate(TrackBar1->value());
  fRotated = true;
}

void TRotationForm::reject() {
  fMessagePending = false;
  // Text solids and pictures take the position as their absolute angle, every other object
  // as the turn since the transform opened: either way the start position undoes the turn.
  if (fRotated && RotationObject) RotationObject->Rotate(fStartPosition);
  fRotated = false;
  QDialog::reject();
}
