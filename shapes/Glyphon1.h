// The shape library's object core: the diagram object base, geometry helpers, solids,
// lines and connectors, and the property text and document files built on them.
#pragma once

#include "connector.h"
#include "docfile.h"
#include "drawobject.h"
#include "geometry.h"
#include "layout.h"
#include "proptext.h"
#include "solid.h"
