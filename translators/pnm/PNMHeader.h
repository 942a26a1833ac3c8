// PNMHeader: the header of a Netpbm file, P1 to P7, read and checked.
#pragma once

#include <string>

#include "SupportDefs.h"

namespace translators {
class SourceReader;
}

struct PNMHeader {
    char kind = 0;  // '1' to '7', as in the magic
    uint32 width = 0;
    uint32 height = 0;
    uint32 depth = 1;  // samples a pixel
    uint32 maxval = 1;
    bool hasAlpha = false;

    bool IsASCII() const { return kind >= '1' && kind <= '3'; }
    bool IsBitmap() const { return kind == '1' || kind == '4'; }  // 1 is black

    // Reads up to the first pixel byte. B_NO_TRANSLATOR for data that is not
    // Netpbm, B_ILLEGAL_DATA for a header that breaks its rules.
    status_t Read(translators::SourceReader& reader);

private:
    status_t ReadClassic(translators::SourceReader& reader);
    status_t ReadArbitraryMap(translators::SourceReader& reader);
};

// Reads the next number of a header or of ASCII pixels, skipping white space and
// comments. B_ILLEGAL_DATA for anything else, or a number over 2^31.
status_t read_pnm_number(translators::SourceReader& reader, uint32* value);
