#include "registry.h"

#include <QHash>

static QHash<QString, TRegisteredClass>& Registry() {
  static QHash<QString, TRegisteredClass> r;
  return r;
}

void RegisterComponentClass(const QMetaObject* meta, TComponentFactory factory) {
  Registry().insert(QString::fromLatin1(meta->className()).toLower(), TRegisteredClass{meta, std::move(factory)});
}

const TRegisteredClass* FindRegisteredClass(const QString& name) {
  auto& r = Registry();
  auto it = r.constFind(name.toLower());
  return it == r.constEnd() ? nullptr : &it.value();
}
