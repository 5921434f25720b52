// The shape catalogue: the concrete diagram classes, and their registration by class name
// so documents can create them.
#pragma once

#include "Glyphon1.h"
#include "bezier.h"
#include "arcpointpic.h"
#include "lines.h"
#include "polygons.h"
#include "textboxes.h"

// Registers every catalogue class with the class registry; call once at start-up.
void RegisterGlyphonClasses();
