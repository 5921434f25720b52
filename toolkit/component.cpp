#include "component.h"

TComponent::TComponent(QObject* owner) : QObject(owner) {}

TComponent::~TComponent() { Destroying(); }

void TComponent::Destroying() {
  if (fDestroying) return;
  fDestroying = true;
  // Receivers may unregister themselves while being told; work on a copy.
  const auto list = fFreeNotifies;
  fFreeNotifies.clear();
  for (const QPointer<TComponent>& c : list)
    if (c && c != this) c->Notification(this, opRemove);
}

bool TComponent::IsValidIdent(const QString& name) {
  if (name.isEmpty()) return false;
  auto isAlpha = [](QChar c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
  if (!isAlpha(name[0])) return false;
  for (QChar c : name)
    if (!isAlpha(c) && !(c >= '0' && c <= '9')) return false;
  return true;
}

QList<TComponent*> TComponent::ComponentsOf(QObject* owner) {
  QList<TComponent*> out;
  if (!owner) return out;
  for (QObject* o : owner->children())
    if (auto* c = qobject_cast<TComponent*>(o)) out.append(c);
  return out;
}

bool TComponent::NameTaken(QObject* owner, const QString& name, const QObject* except) {
  if (!owner) return false;
  for (QObject* o : owner->children())
    if (o != except && !o->objectName().isEmpty() && o->objectName().compare(name, Qt::CaseInsensitive) == 0)
      return true;
  return false;
}

void TComponent::SetName(const QString& name) {
  if (name == objectName()) return;
  if (!name.isEmpty()) {
    if (!IsValidIdent(name)) throw EToolkitError(QStringLiteral("\"%1\" is not a valid component name").arg(name));
    if (NameTaken(parent(), name, this))
      throw EToolkitError(QStringLiteral("A component named %1 already exists").arg(name));
  }
  setObjectName(name);
}

void TComponent::FreeNotification(TComponent* other) {
  if (!other || other == this) return;
  for (const auto& p : fFreeNotifies)
    if (p == other) return;
  fFreeNotifies.append(other);
}

void TComponent::RemoveFreeNotification(TComponent* other) {
  fFreeNotifies.removeIf([other](const QPointer<TComponent>& p) { return p == other || p.isNull(); });
}

void TComponent::Notification(TComponent*, TOperation) {}
