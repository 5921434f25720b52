#include "component.h"

#include <QHash>

namespace {
// The names of each owner's components (lower case, with a count), so that checking a name
// does not scan every sibling: reading a large document names thousands of objects.
QHash<const QObject*, QHash<QString, int>>& NameIndex() {
  static QHash<const QObject*, QHash<QString, int>> index;
  return index;
}

// A name as the index holds it. Component names are identifiers (ASCII), lowered here without
// Unicode's tables; anything else takes the general way.
QString IndexKey(const QString& name) {
  QString key(name.size(), Qt::Uninitialized);
  char16_t* d = reinterpret_cast<char16_t*>(key.data());
  for (QChar c : name) {
    const char16_t u = c.unicode();
    if (u >= 0x80) return name.toLower();
    *d++ = u >= u'A' && u <= u'Z' ? static_cast<char16_t>(u + (u'a' - u'A')) : u;
  }
  return key;
}

void IndexName(const QObject* owner, const QString& name, int delta) {
  if (!owner || name.isEmpty()) return;
  auto& names = NameIndex()[owner];
  const QString key = IndexKey(name);
  int& n = names[key];
  n += delta;
  if (n <= 0) names.remove(key);
  if (names.isEmpty()) NameIndex().remove(owner);
}
}  // namespace

TComponent::TComponent(QObject* owner) : QObject(owner), fIndexedOwner(owner) {}

TComponent::~TComponent() {
  Destroying();
  IndexName(fIndexedOwner, objectName(), -1);
}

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
  if (!owner || name.isEmpty()) return false;
  auto it = NameIndex().constFind(owner);
  if (it == NameIndex().constEnd()) return false;
  int n = it->value(IndexKey(name));
  if (except && except->parent() == owner && qobject_cast<const TComponent*>(except) &&
      except->objectName().compare(name, Qt::CaseInsensitive) == 0)
    --n;
  return n > 0;
}

void TComponent::SetName(const QString& name) {
  if (name == objectName()) return;
  if (!name.isEmpty()) {
    if (!IsValidIdent(name)) throw EToolkitError(QStringLiteral("\"%1\" is not a valid component name").arg(name));
    if (NameTaken(parent(), name, this))
      throw EToolkitError(QStringLiteral("A component named %1 already exists").arg(name));
  }
  IndexName(fIndexedOwner, objectName(), -1);
  setObjectName(name);
  IndexName(fIndexedOwner, name, +1);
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
