#include "component.h"

#include <QHash>

namespace {
// A component name as the index compares it: without regard to case, folded unit by unit
// (names are ASCII identifiers; anything else takes Unicode's folding). The key holds the
// name itself, so looking a name up makes no folded copy of it.
struct TNameKey {
  QString Name;
};

char16_t FoldUnit(char16_t u) {
  if (u < 0x80) return u >= u'A' && u <= u'Z' ? static_cast<char16_t>(u + (u'a' - u'A')) : u;
  return QChar(u).toCaseFolded().unicode();
}

bool operator==(const TNameKey& a, const TNameKey& b) {
  if (a.Name.size() != b.Name.size()) return false;
  const char16_t* x = reinterpret_cast<const char16_t*>(a.Name.constData());
  const char16_t* y = reinterpret_cast<const char16_t*>(b.Name.constData());
  for (qsizetype i = 0; i < a.Name.size(); ++i)
    if (x[i] != y[i] && FoldUnit(x[i]) != FoldUnit(y[i])) return false;
  return true;
}

size_t qHash(const TNameKey& k, size_t seed = 0) {
  size_t h = seed ^ 0x9E3779B97F4A7C15ull;
  for (QChar c : k.Name) h = (h ^ FoldUnit(c.unicode())) * 0x100000001B3ull;
  return h;
}

// The names of each owner's components (with a count), so that checking a name does not scan
// every sibling: reading a large document names thousands of objects.
QHash<const QObject*, QHash<TNameKey, int>>& NameIndex() {
  static QHash<const QObject*, QHash<TNameKey, int>> index;
  return index;
}

void IndexName(const QObject* owner, const QString& name, int delta) {
  if (!owner || name.isEmpty()) return;
  auto& names = NameIndex()[owner];
  const TNameKey key{name};
  int& n = names[key];
  n += delta;
  if (n <= 0) names.remove(key);
  if (names.isEmpty()) NameIndex().remove(owner);
}
}  // namespace

TComponent::TComponent(QObject* owner) : QObject(owner), fIndexedOwner(owner) {}

TComponent::~TComponent() {
  Destroying();
  IndexName(fIndexedOwner, fName, -1);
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
  int n = it->value(TNameKey{name});
  if (except && except->parent() == owner && qobject_cast<const TComponent*>(except) &&
      static_cast<const TComponent*>(except)->fName.compare(name, Qt::CaseInsensitive) == 0)
    --n;
  return n > 0;
}

void TComponent::SetName(const QString& name) {
  if (name == fName) return;
  if (!name.isEmpty()) {
    if (!IsValidIdent(name))
      throw EToolkitError(QStringLiteral("\"%1\" is not a valid component name").arg(name));
    if (NameTaken(parent(), name, this))
      throw EToolkitError(QStringLiteral("A component named %1 already exists").arg(name));
  }
  IndexName(fIndexedOwner, fName, -1);
  fName = name;
  IndexName(fIndexedOwner, name, +1);
}

bool TComponent::SetNameIfFree(const QString& name) {
  if (!fName.isEmpty()) {
    if (NameTaken(parent(), name, this) || !IsValidIdent(name)) return false;
    SetName(name);
    return true;
  }
  if (!IsValidIdent(name)) return false;
  if (!fIndexedOwner) {
    fName = name;
    return true;
  }
  // Looked up once: a free name is counted in the same step, a taken one stays as it was.
  int& count = NameIndex()[fIndexedOwner][TNameKey{name}];
  if (count > 0) return false;
  count = 1;
  fName = name;
  return true;
}

void TComponent::ChangeOwner(QObject* owner) {
  if (owner == parent()) return;
  if (NameTaken(owner, fName))
    throw EToolkitError(QStringLiteral("A component named %1 already exists").arg(fName));
  IndexName(fIndexedOwner, fName, -1);
  setParent(owner);
  fIndexedOwner = owner;
  IndexName(fIndexedOwner, fName, +1);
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
