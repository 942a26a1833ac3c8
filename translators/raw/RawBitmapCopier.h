// RawBitmapCopier: reads a file that holds a bitmap stream into the bitmap stream.
// The rows are copied as they are, in their own colour space, but laid out as a
// bitmap lays them out (bounds from the origin, rows padded to 4 bytes), or turned
// into system palette indexes when B_CMAP8 is asked for.
#pragma once

#include <vector>

#include "BitmapStreamReader.h"
#include "BitmapStreamWriter.h"
#include "PictureLimits.h"

class BMessage;
class BPositionIO;

class RawBitmapCopier {
public:
    RawBitmapCopier(BPositionIO* source, BPositionIO* destination, const BMessage* ioExtension,
                    const translators::PictureLimits& limits);

    status_t Copy();

private:
    status_t CopyRows();
    status_t ConvertRows();

    translators::BitmapStreamReader fReader;
    translators::BitmapStreamWriter fWriter;
    BPositionIO* fDestination;
    translators::PictureLimits fLimits;
};
