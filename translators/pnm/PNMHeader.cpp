/*
 * Parses the text header of a Netpbm file and leaves the reader at the first pixel. The second
 * magic byte picks one of two grammars: bare numbers in a fixed order for P1 to P6, or named lines
 * up to ENDHDR for P7. Both fill the same fields, and Read applies the shared range checks
 * afterwards. The number reader is also used for ASCII pixels, so its handling of the character
 * after a number matters to both.
 */
#include "PNMHeader.h"

#include <cstring>

#include "PictureLimits.h"
#include "SourceReader.h"

using namespace translators;

namespace {

// The limit is tested after each digit, so the 64-bit sum stays far from overflow however many
// digits follow.
const uint32 kMaxNumber = 0x80000000u;
const size_t kMaxHeaderLine = 1024;

bool is_space(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Gives -1 at the end of the data and on a read error alike; callers test for a negative value.
int next_byte(SourceReader& reader)
{
    uint8 c;
    return reader.Read(&c, 1) == 1 ? c : -1;
}

// Reads a P7 header line without its line end; false at the end of the data or
// for a line longer than a header needs.
bool read_line(SourceReader& reader, std::string* line)
{
    line->clear();
    for (;;) {
        int c = next_byte(reader);
        // A last line without a line end counts as missing, so ENDHDR needs its newline.
        if (c < 0)
            return false;
        if (c == '\n')
            return true;
        if (line->size() >= kMaxHeaderLine)
            return false;
        line->push_back((char)c);
    }
}

bool parse_number(const char* text, uint32* value)
{
    // Reads up to the first white space and ignores what follows: "12 x" gives 12, "12x" fails.
    // *value is set on success only.
    uint64 number = 0;
    if (*text == '\0')
        return false;
    for (; *text != '\0' && !is_space(*text); text++) {
        if (*text < '0' || *text > '9')
            return false;
        number = number * 10 + (uint64)(*text - '0');
        if (number > kMaxNumber)
            return false;
    }
    *value = (uint32)number;
    return true;
}

}  // namespace

status_t read_pnm_number(SourceReader& reader, uint32* value)
{
    int c = next_byte(reader);
    // The inner loop stops on the line end that closes a comment, and the read after it moves past
    // that. Several comments and blank lines in a row are skipped this way.
    while (c >= 0 && (is_space(c) || c == '#')) {
        if (c == '#') {
            while (c >= 0 && c != '\n' && c != '\r')
                c = next_byte(reader);
        }
        c = next_byte(reader);
    }
    // The end of the data, -1, is refused here too, so a number needs at least one digit.
    if (c < '0' || c > '9')
        return B_ILLEGAL_DATA;
    uint64 number = 0;
    while (c >= '0' && c <= '9') {
        number = number * 10 + (uint64)(c - '0');
        if (number > kMaxNumber)
            return B_ILLEGAL_DATA;
        c = next_byte(reader);
    }
    // The one character after the number is part of it (white space before pixels).
    if (c >= 0 && !is_space(c) && c != '#')
        return B_ILLEGAL_DATA;
    // A comment may touch the number. It is consumed through its line end, so "255#x\n" leaves the
    // reader just after the newline.
    if (c == '#')
        while (c >= 0 && c != '\n' && c != '\r')
            c = next_byte(reader);
    *value = (uint32)number;
    return B_OK;
}

// Bitmaps have no maxval in the file and keep the default of 1. For the others, the single
// character consumed after maxval puts the reader on the first pixel byte.
status_t PNMHeader::ReadClassic(SourceReader& reader)
{
    status_t status = read_pnm_number(reader, &width);
    if (status == B_OK)
        status = read_pnm_number(reader, &height);
    if (status == B_OK && !IsBitmap())
        status = read_pnm_number(reader, &maxval);
    if (status != B_OK)
        return status;
    depth = (kind == '3' || kind == '6') ? 3 : 1;
    return B_OK;
}

status_t PNMHeader::ReadArbitraryMap(SourceReader& reader)
{
    // With "\r\n" after the magic, the "\n" left over reads as an empty line below and is skipped.
    int c = next_byte(reader);
    if (c != '\n' && c != '\r')
        return B_ILLEGAL_DATA;
    std::string line;
    std::string tupleType;
    bool haveWidth = false, haveHeight = false, haveDepth = false, haveMaxval = false;
    for (;;) {
        if (!read_line(reader, &line))
            return B_ILLEGAL_DATA;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        if (line == "ENDHDR")
            break;
        // A key without a value gets an empty string, which parse_number refuses but TUPLTYPE
        // accepts. Unknown keys are ignored, a repeated number replaces the earlier one, and
        // repeated TUPLTYPE values are joined.
        size_t space = line.find_first_of(" \t");
        std::string key = line.substr(0, space);
        size_t valueStart = space == std::string::npos ? line.size() : line.find_first_not_of(" \t", space);
        const char* value = valueStart == std::string::npos ? "" : line.c_str() + valueStart;
        bool ok = true;
        if (key == "WIDTH")
            ok = haveWidth = parse_number(value, &width);
        else if (key == "HEIGHT")
            ok = haveHeight = parse_number(value, &height);
        else if (key == "DEPTH")
            ok = haveDepth = parse_number(value, &depth);
        else if (key == "MAXVAL")
            ok = haveMaxval = parse_number(value, &maxval);
        else if (key == "TUPLTYPE")
            tupleType += value;
        if (!ok)
            return B_ILLEGAL_DATA;
    }
    // The upper bound of 4 also protects PNMDecoder, whose sample arrays hold four values.
    if (!haveWidth || !haveHeight || !haveDepth || !haveMaxval || depth < 1 || depth > 4)
        return B_ILLEGAL_DATA;
    // Grey or colour, with alpha or not, follows from the depth; the tuple type
    // only has to agree.
    hasAlpha = depth == 2 || depth == 4;
    if (!tupleType.empty() && tupleType.find("_ALPHA") != std::string::npos && !hasAlpha)
        return B_ILLEGAL_DATA;
    return B_OK;
}

status_t PNMHeader::Read(SourceReader& reader)
{
    uint8 magic[2];
    // Data too short for the magic is reported as another format, not as a damaged file.
    if (reader.ReadExactly(magic, 2) != B_OK || magic[0] != 'P' || magic[1] < '1' || magic[1] > '7')
        return B_NO_TRANSLATOR;
    kind = (char)magic[1];
    status_t status = kind == '7' ? ReadArbitraryMap(reader) : ReadClassic(reader);
    if (status != B_OK)
        return status;
    // A zero maxval could not be scaled from, and one above 65535 would not fit the two bytes a
    // binary sample has at most.
    if (width == 0 || height == 0 || maxval == 0 || maxval > 65535)
        return B_ILLEGAL_DATA;
    if (width > kMaxPictureSide || height > kMaxPictureSide)
        return B_NO_MEMORY;
    return B_OK;
}
