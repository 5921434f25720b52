#include "layout.h"

#include "drawobject.h"

bool LayOutObjects(const QList<TDrawObject*>& objects) {
  // A solid's refit moves the ends of the lines attached to it, whatever their z-order, so a
  // pass can leave work for the next one; a chain of attachments settles in a few. The bound
  // is the surface's own.
  constexpr int kMaxPasses = 16;
  bool changed = false;
  for (int pass = 0; pass < kMaxPasses; ++pass) {
    bool pending = false;
    for (TDrawObject* o : objects)
      if (o->LayoutPending()) {
        pending = true;
        o->PreparePaint();
      }
    if (!pending) break;
    changed = true;
  }
  return changed;
}

bool LayOutDrawing(TControlHost* surface) { return surface && surface->LayOutControls(); }
