// PNMEncoder: writes a bitmap stream of any colour space as a binary PPM (P6) or,
// keeping transparency, a PAM (P7) file with 8-bit samples. A comment goes in the
// header, one line, after the magic.
#pragma once

#include "BitmapStreamReader.h"

class BPositionIO;

class PNMEncoder {
public:
    PNMEncoder(BPositionIO* source, BPositionIO* destination, bool arbitraryMap, const char* comment);

    status_t Encode();

private:
    status_t WriteHeader(bool alpha);
    status_t Write(const void* data, size_t size);

    translators::BitmapStreamReader fReader;
    BPositionIO* fDestination;
    bool fArbitraryMap;
    const char* fComment;
};
