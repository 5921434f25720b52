// The one layout pass of the drawing. Objects settle their bounds to their buttons lazily
// (a solid refitting also moves the ends of the lines attached to it); everything that reads
// geometry — painting, hit tests, the inspector, the document text, export, print, copy and
// the arrange and shape commands — calls LayOutDrawing first, so it never reads stale values.
#pragma once
#include <QList>

class TControlHost;
class TDrawObject;

// Settles every diagram object of `surface` that needs it, repeating until nothing changes
// (bounded). Returns whether anything changed. Cheap when nothing is pending.
bool LayOutDrawing(TControlHost* surface);
// The same for a list of objects that need not stand on a surface (export, the clipboard).
bool LayOutObjects(const QList<TDrawObject*>& objects);
