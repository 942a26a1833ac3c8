// The kit's 256-colour system palette and the colour map made of it. The map is
// computed by a build-time generator (MakeSystemColorMap.cpp), so the running
// program only reads a table: a nearest-colour search over 32768 colours is never
// on the path of opening a picture.
#pragma once

#include "GraphicsDefs.h"

namespace system_palette {

// Fills every field of map: the palette, the 15-bit index map (nearest colour, the
// palette's own colours exact) and the inversion map.
void compute_color_map(color_map* map);

}  // namespace system_palette
