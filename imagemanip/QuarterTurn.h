// QuarterTurn: makes a new bitmap holding the picture turned a quarter of the way
// round, clockwise or counter-clockwise, in the picture's own colour space.
#pragma once

#include "SupportDefs.h"

class BBitmap;
class PixelRows;

status_t TurnQuarter(const PixelRows& source, bool clockwise, BBitmap** result);
