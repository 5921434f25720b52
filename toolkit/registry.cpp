#include "registry.h"

#include <QHash>
#include <iterator>

static QHash<QString, TRegisteredClass>& Registry() {
  static QHash<QString, TRegisteredClass> r;
  return r;
}

void RegisterComponentClass(const QMetaObject* meta, TComponentFactory factory) {
  Registry().insert(QString::fromLatin1(meta->className()).toLower(), TRegisteredClass{meta, std::move(factory)});
}

const TRegisteredClass* FindRegisteredClass(QStringView name) {
  auto& r = Registry();
  // A document names a class for every object it holds: a short ASCII name is folded on the
  // stack and looked up without a string of its own.
  char16_t folded[64];
  bool ascii = name.size() <= qsizetype(std::size(folded));
  for (qsizetype i = 0; ascii && i < name.size(); ++i) {
    const char16_t c = name[i].unicode();
    ascii = c < 0x80;
    folded[i] = c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
  }
  auto it = ascii ? r.constFind(QString::fromRawData(reinterpret_cast<const QChar*>(folded), name.size()))
                  : r.constFind(name.toString().toLower());
  return it == r.constEnd() ? nullptr : &it.value();
}
