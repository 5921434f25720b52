// The class registry: diagram classes are created by name when documents are read.
#pragma once
#include <QMetaObject>
#include <QString>
#include <functional>

class TComponent;
class QObject;

using TComponentFactory = std::function<TComponent*(QObject* owner)>;

struct TRegisteredClass {
  const QMetaObject* Meta = nullptr;
  TComponentFactory Create;
};

void RegisterComponentClass(const QMetaObject* meta, TComponentFactory factory);
template <class T>
void RegisterComponentClass() {
  RegisterComponentClass(&T::staticMetaObject, [](QObject* owner) -> TComponent* { return new T(owner); });
}
// Looks a class up by name, case ignored; nullptr when it was never registered.
const TRegisteredClass* FindRegisteredClass(QStringView name);
inline const TRegisteredClass* FindRegisteredClass(const QString& name) { return FindRegisteredClass(QStringView(name)); }
