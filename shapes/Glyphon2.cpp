/*
 * Registers seventeen shape classes with the class registry, one RegisterComponentClass
 * instantiation each, covering lines, curves, solids, text boxes, arcs, points and pictures, so
 * that a document can create any of them from its class name.
 */
#include "Glyphon2.h"

#include "registry.h"

void RegisterGlyphonClasses() {
  RegisterComponentClass<TLine>();
  RegisterComponentClass<TZLine>();
  RegisterComponentClass<TLLine>();
  RegisterComponentClass<TBezier>();
  RegisterComponentClass<TSolidBezier>();
  RegisterComponentClass<TTextBezier>();
  RegisterComponentClass<TRectangle>();
  RegisterComponentClass<TText>();
  RegisterComponentClass<TDiamond>();
  RegisterComponentClass<TEllipse>();
  RegisterComponentClass<TPolygon>();
  RegisterComponentClass<TSolidArrow>();
  RegisterComponentClass<TRandomPoly>();
  RegisterComponentClass<TStar>();
  RegisterComponentClass<TArc>();
  RegisterComponentClass<TSolidPoint>();
  RegisterComponentClass<TPic>();
}
