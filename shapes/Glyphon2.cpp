#include "Glyphon2.h"

#include "registry.h"

void RegisterGlyphonClasses() {
  RegisterComponentClass<TLine>();
  RegisterComponentClass<TZLine>();
  RegisterComponentClass<TLLine>();
  RegisterComponentClass<TRectangle>();
  RegisterComponentClass<TText>();
  RegisterComponentClass<TDiamond>();
  RegisterComponentClass<TEllipse>();
  RegisterComponentClass<TArc>();
  RegisterComponentClass<TSolidPoint>();
  RegisterComponentClass<TPic>();
}
