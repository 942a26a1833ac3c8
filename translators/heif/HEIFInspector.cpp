/*
 * Walks the box structure of a HEIF file and checks the sizes that libheif would decode against
 * the limits, without decoding a pixel. Check first has ReadMeta collect items, locations,
 * properties and references into fItems, fProperties and fAlphaOf, and then CheckItem follows the
 * primary picture and its alpha pictures through them. Sizes are looked for in the size property,
 * in a grid's or overlay's own data and in the HEVC parameter sets, since each can state a
 * different one. Boxes may come in any order, so nothing is resolved until the whole meta box is
 * read. The bool readers return false for a broken structure, which Check reports as
 * B_ILLEGAL_DATA.
 */
#include "HEIFInspector.h"

#include <algorithm>
#include <cstring>

#include "DataIO.h"

using namespace translators;

namespace {

// The array of five takes just four-letter codes with their ending zero. \"meta\" becomes
// 0x6d657461, the value that big_endian gives for the same four bytes in a file.
constexpr uint32 fourcc(const char (&code)[5])
{
    return (uint32)code[0] << 24 | (uint32)code[1] << 16 | (uint32)code[2] << 8 | (uint32)code[3];
}

// Beside the bitmap, libheif holds the decoded planes and its RGB picture.
const uint64 kDecodingBytesPerPixel = 3 + 4;
// Tiles of tiles are not made: a derived picture deeper than this is refused.
const int kDeepestItem = 2;
// Parameter sets and their like sit at the start of a picture's data.
const int kLeadingUnits = 16;
// Longer sets are read up to this many bytes; the picture size stands near the start of a set.
const size_t kLongestParameterSet = 4096;
const uint8 kSequenceParameterSet = 33;
// libheif refuses a file whose iloc box has more items, or an item more extents:
// refused here too, before extents that take no bytes of the file (their fields
// can be 0 bytes long) take gigabytes of memory.
const uint64 kMostLocatedItems = 20000;
const uint64 kMostExtentsPerItem = 32;

// Takes 0 to 8 bytes: none gives 0, which the optional fields of the location box rely on, and
// 0x01 0x02 gives 258.
uint64 big_endian(const uint8* p, int bytes)
{
    uint64 value = 0;
    for (int i = 0; i < bytes; i++)
        value = value << 8 | p[i];
    return value;
}

// Reads the bits of an HEVC parameter set, its emulation prevention bytes removed.
class BitReader {
public:
    BitReader(const uint8* data, size_t length)
    {
        for (size_t i = 0; i < length; i++) {
            // A 3 after two zero bytes is dropped: 00 00 03 01 becomes 00 00 01. The test looks at
            // the original bytes, not at those kept.
            if (i >= 2 && data[i] == 3 && data[i - 1] == 0 && data[i - 2] == 0)
                continue;
            fBytes.push_back(data[i]);
        }
    }

    bool Failed() const { return fFailed; }

    uint32 Bits(int count)
    {
        uint32 value = 0;
        for (int i = 0; i < count; i++) {
            // Running out of data sets a flag that is never cleared, so a caller can read a whole
            // series of fields and ask Failed once at the end.
            if (fBit >= fBytes.size() * 8) {
                fFailed = true;
                return 0;
            }
            value = value << 1 | ((fBytes[fBit / 8] >> (7 - fBit % 8)) & 1);
            fBit++;
        }
        return value;
    }

    void Skip(int count)
    {
        for (int i = 0; i < count; i++)
            Bits(1);
    }

    // Exp-Golomb: at most 32 leading zeros.
    uint64 Unsigned()
    {
        // Counts the zeros before the first 1, then reads that many bits more. The bits 00101 have
        // two zeros, so the result is (4 - 1) + 1 = 4. The cap of 32 keeps the shift well inside
        // 64 bits, and a failed read ends the loop.
        int zeros = 0;
        while (!fFailed && Bits(1) == 0) {
            if (++zeros > 32) {
                fFailed = true;
                return 0;
            }
        }
        return ((1ull << zeros) - 1) + Bits(zeros);
    }

private:
    std::vector<uint8> fBytes;
    size_t fBit = 0;
    bool fFailed = false;
};

// The picture size a sequence parameter set (its NAL header included) gives.
bool sequence_picture_size(const uint8* unit, size_t length, uint64* width, uint64* height)
{
    if (length < 3)
        return false;
    // The first two bytes are the NAL unit header and not part of the set's fields.
    BitReader bits(unit + 2, length - 2);
    bits.Skip(4);                     // video parameter set id
    uint32 subLayers = bits.Bits(3);  // minus one
    bits.Skip(1);
    bits.Skip(88 + 8);  // general profile, tier and level
    bool profilePresent[8] = {false};
    bool levelPresent[8] = {false};
    for (uint32 i = 0; i < subLayers; i++) {
        profilePresent[i] = bits.Bits(1) != 0;
        levelPresent[i] = bits.Bits(1) != 0;
    }
    // When there are sub-layers, the flags are padded to eight pairs: with 2 sub-layers, 2 * 6 =
    // 12 bits follow that carry nothing.
    if (subLayers > 0)
        bits.Skip(2 * (8 - (int)subLayers));
    // Each sub-layer has just the parts its flags announced, so the flags of all of them are read
    // first. One wrong skip here would shift each field after it, the size included.
    for (uint32 i = 0; i < subLayers; i++)
        bits.Skip((profilePresent[i] ? 88 : 0) + (levelPresent[i] ? 8 : 0));
    bits.Unsigned();           // sequence parameter set id
    // Chroma format 3 is 4:4:4, which has one more bit, for separately coded planes.
    if (bits.Unsigned() == 3)  // chroma format
        bits.Skip(1);
    *width = bits.Unsigned();
    *height = bits.Unsigned();
    // The two outputs are written even when the data ran out, so they mean something just when
    // this returns true.
    return !bits.Failed();
}

}  // namespace

HEIFInspector::HEIFInspector(BPositionIO* source, const PictureLimits& limits)
    : fReader(source), fLimits(limits), fLength(0), fPrimary(0), fIdat{0, 0}
{
}

// A box at offset that ends by end: its type, where its content starts and ends.
static bool read_box(SourceReader& reader, uint64 offset, uint64 end, uint32* type, uint64* content, uint64* boxEnd)
{
    uint8 header[16];
    // The order is tested first, because end - offset is unsigned and would wrap to a huge number.
    if (end < offset || end - offset < 8 || reader.ReadAt(offset, header, 8) != 8)
        return false;
    uint64 size = big_endian(header, 4);
    *type = (uint32)big_endian(header + 4, 4);
    *content = offset + 8;
    // A size of 1 means that the real size follows in 64 bits, which makes the header 16 bytes
    // long; a size of 0 means that the box runs to the end of what holds it.
    if (size == 1) {
        if (end - offset < 16 || reader.ReadAt(offset + 8, header + 8, 8) != 8)
            return false;
        size = big_endian(header + 8, 8);
        *content = offset + 16;
    } else if (size == 0) {
        size = end - offset;
    }
    // A box smaller than its own header is refused, such as one of size 4; this guarantees that
    // the callers' loops move forward. The size is compared with the space left rather than added
    // to offset, so a huge one cannot wrap.
    if (size < *content - offset || size > end - offset)
        return false;
    *boxEnd = offset + size;
    return true;
}

// Steps over top-level boxes until the first meta box and reads just that one; a file without any
// is refused.
bool HEIFInspector::ReadMeta()
{
    uint64 offset = 0;
    while (offset < fLength) {
        uint32 type;
        uint64 content, end;
        if (!read_box(fReader, offset, fLength, &type, &content, &end))
            return false;
        // The meta box begins with 4 bytes of version and flags, and its child boxes come after
        // them.
        if (type == fourcc("meta"))
            return ReadBoxes(content + 4, end, true);
        offset = end;
    }
    return false;
}

// Serves two levels: with inMeta it handles the children of meta, and it calls itself once with
// false for the children of iprp. Other boxes are stepped over by their size. A child may not
// reach past end, its parent's end.
bool HEIFInspector::ReadBoxes(uint64 offset, uint64 end, bool inMeta)
{
    while (offset < end) {
        uint32 type;
        uint64 content, boxEnd;
        if (!read_box(fReader, offset, end, &type, &content, &boxEnd))
            return false;
        uint8 head[8];
        bool ok = true;
        if (inMeta && type == fourcc("pitm")) {
            ssize_t got = fReader.ReadAt(content, head, std::min<uint64>(8, boxEnd - content));
            ok = got >= (head[0] == 0 ? 6 : 8);
            fPrimary = head[0] == 0 ? (uint32)big_endian(head + 4, 2) : (uint32)big_endian(head + 4, 4);
        } else if (inMeta && type == fourcc("iinf")) {
            ok = ReadItemInfo(content, boxEnd);
        } else if (inMeta && type == fourcc("iloc")) {
            ok = ReadLocations(content, boxEnd);
        } else if (inMeta && type == fourcc("idat")) {
            // Just the place is kept; ReadItemData reads from it for items whose data lies inside
            // the meta box.
            fIdat = {content, boxEnd - content};
        } else if (inMeta && type == fourcc("iref")) {
            ok = ReadReferences(content, boxEnd);
        } else if (inMeta && type == fourcc("iprp")) {
            ok = ReadBoxes(content, boxEnd, false);
        } else if (!inMeta && type == fourcc("ipco")) {
            ok = ReadProperties(content, boxEnd);
        } else if (!inMeta && type == fourcc("ipma")) {
            ok = ReadAssociations(content, boxEnd);
        }
        if (!ok)
            return false;
        offset = boxEnd;
    }
    return true;
}

bool HEIFInspector::ReadItemInfo(uint64 offset, uint64 end)
{
    uint8 head[4];
    if (fReader.ReadAt(offset, head, 4) != 4)
        return false;
    // Skips version, flags and the entry count, which is 16 bits in version 0 and 32 after. The
    // count is not used: the entries are read until the box ends.
    offset += 4 + (head[0] == 0 ? 2 : 4);
    while (offset < end) {
        uint32 type;
        uint64 content, boxEnd;
        if (!read_box(fReader, offset, end, &type, &content, &boxEnd))
            return false;
        // Version 2: item id (16 bits), protection, type; version 3: a 32-bit id.
        uint8 entry[14];
        ssize_t got =
            type == fourcc("infe") ? fReader.ReadAt(content, entry, std::min<uint64>(14, boxEnd - content)) : 0;
        // The type follows the id and a 16-bit protection index, so it is at 4 + 2 + 2 = 8 in
        // version 2 and at 4 + 4 + 2 = 10 in version 3. Indexing fItems makes the item if the
        // location box has not already done so.
        if (got >= 12 && entry[0] == 2)
            fItems[(uint32)big_endian(entry + 4, 2)].type = (uint32)big_endian(entry + 8, 4);
        else if (got >= 14 && entry[0] == 3)
            fItems[(uint32)big_endian(entry + 4, 4)].type = (uint32)big_endian(entry + 10, 4);
        offset = boxEnd;
    }
    return true;
}

bool HEIFInspector::ReadLocations(uint64 offset, uint64 end)
{
    // The box is read into memory whole, so its size is held to 1 MB before the buffer is made.
    if (end - offset > 1 << 20)
        return false;
    std::vector<uint8> box((size_t)(end - offset));
    if (fReader.ReadAt(offset, box.data(), box.size()) != (ssize_t)box.size() || box.size() < 8)
        return false;
    const uint8* p = box.data();
    const uint8* stop = p + box.size();
    int version = p[0];
    // The field widths are packed two to a byte: 0x44 gives 4-byte offsets and 4-byte lengths.
    int offsetSize = p[4] >> 4, lengthSize = p[4] & 15, baseSize = p[5] >> 4;
    int indexSize = (version == 1 || version == 2) ? (p[5] & 15) : 0;
    int idSize = version < 2 ? 2 : 4;
    p += 6;
    // Reads one field and moves on, or fails if the width is not 0, 2, 4 or 8 or the box has too
    // few bytes left. A width of 0 gives the value 0 and uses no bytes.
    auto take = [&](int bytes, uint64* value) {
        if (bytes != 0 && bytes != 2 && bytes != 4 && bytes != 8)
            return false;
        if (stop - p < bytes)
            return false;
        *value = big_endian(p, bytes);
        p += bytes;
        return true;
    };
    uint64 count;
    if (!take(idSize, &count) || count > kMostLocatedItems)
        return false;
    for (uint64 i = 0; i < count; i++) {
        uint64 id, method = 0, reference, base, extents;
        if (!take(idSize, &id))
            return false;
        if ((version == 1 || version == 2) && !take(2, &method))
            return false;
        // The data reference index is read just to get past it.
        if (!take(2, &reference) || !take(baseSize, &base) || !take(2, &extents))
            return false;
        Item& item = fItems[(uint32)id];
        // Extents already held from an earlier entry with the same id count towards the limit too,
        // since new ones are added to them.
        if (item.extents.size() + extents > kMostExtentsPerItem)
            return false;
        // The low 4 bits say where the data lies; ReadItemData handles 0, the file, and 1, the
        // idat box.
        item.constructionMethod = (int)(method & 15);
        item.baseOffset = base;
        for (uint64 e = 0; e < extents; e++) {
            uint64 index, extentOffset, length;
            if (!take(indexSize, &index) || !take(offsetSize, &extentOffset) || !take(lengthSize, &length))
                return false;
            item.extents.push_back({extentOffset, length});
        }
    }
    return true;
}

bool HEIFInspector::ReadProperties(uint64 offset, uint64 end)
{
    while (offset < end) {
        uint32 type;
        uint64 content, boxEnd;
        if (!read_box(fReader, offset, end, &type, &content, &boxEnd))
            return false;
        // Boxes of unknown type are kept as well, because associations name a property by its
        // place in this list; leaving one out would shift those after it.
        fProperties.push_back({type, content, boxEnd - content});
        offset = boxEnd;
    }
    return true;
}

bool HEIFInspector::ReadAssociations(uint64 offset, uint64 end)
{
    if (end - offset > 1 << 20)
        return false;
    std::vector<uint8> box((size_t)(end - offset));
    if (fReader.ReadAt(offset, box.data(), box.size()) != (ssize_t)box.size() || box.size() < 8)
        return false;
    const uint8* p = box.data() + 8;
    const uint8* stop = box.data() + box.size();
    int version = box[0];
    bool wideIndexes = (box[3] & 1) != 0;
    uint64 count = big_endian(box.data() + 4, 4);
    // The count may claim up to 4 billion entries, but each pass uses at least 3 bytes of the box
    // or fails, so the box's size bounds the loop.
    for (uint64 i = 0; i < count; i++) {
        int idSize = version < 1 ? 2 : 4;
        if (stop - p < idSize + 1)
            return false;
        Item& item = fItems[(uint32)big_endian(p, idSize)];
        p += idSize;
        int associations = *p++;
        int indexSize = wideIndexes ? 2 : 1;
        if (stop - p < associations * indexSize)
            return false;
        // The top bit of an index marks the property as essential and is masked off: 0x83 gives
        // property 3. Indexes start at 1 and are checked against the list where they are used.
        for (int a = 0; a < associations; a++, p += indexSize)
            item.properties.push_back((uint32)big_endian(p, indexSize) & (wideIndexes ? 0x7fff : 0x7f));
    }
    return true;
}

bool HEIFInspector::ReadReferences(uint64 offset, uint64 end)
{
    uint8 head[4];
    if (fReader.ReadAt(offset, head, 4) != 4)
        return false;
    int idSize = head[0] == 0 ? 2 : 4;
    offset += 4;
    while (offset < end) {
        uint32 type;
        uint64 content, boxEnd;
        if (!read_box(fReader, offset, end, &type, &content, &boxEnd))
            return false;
        if (boxEnd - content > 1 << 20)
            return false;
        std::vector<uint8> box((size_t)(boxEnd - content));
        if (fReader.ReadAt(content, box.data(), box.size()) != (ssize_t)box.size() || box.size() < (size_t)idSize + 2)
            return false;
        uint32 from = (uint32)big_endian(box.data(), idSize);
        uint64 count = big_endian(box.data() + idSize, 2);
        // The count is 16 bits, so count * idSize is at most 262,140 and cannot overflow.
        if (box.size() < idSize + 2 + count * idSize)
            return false;
        for (uint64 i = 0; i < count; i++) {
            uint32 to = (uint32)big_endian(box.data() + idSize + 2 + i * idSize, idSize);
            // A dimg box names the pictures that from is made of, kept in file order. An auxl box
            // says that from is an auxiliary picture of to; such ids go into fAlphaOf as pairs,
            // which Check reads two at a time.
            if (type == fourcc("dimg"))
                fItems[from].tiles.push_back(to);
            else if (type == fourcc("auxl")) {
                fAlphaOf.push_back(from);
                fAlphaOf.push_back(to);
            }
        }
        offset = boxEnd;
    }
    return true;
}

status_t HEIFInspector::CheckSides(uint64 width, uint64 height) const
{
    if (width == 0 || height == 0)
        return B_ILLEGAL_DATA;
    // Each side is bounded before the two are multiplied below, as exp-Golomb values can pass 32
    // bits. The bitmap is counted at 4 bytes a pixel whether or not there is alpha.
    if (width > kMaxPictureSide || height > kMaxPictureSide)
        return B_NO_MEMORY;
    status_t status = check_picture_size(width, height, B_RGBA32, fLimits);
    if (status == B_OK)
        status = check_buffer_size(width * height * kDecodingBytesPerPixel, fLimits);
    return status;
}

bool HEIFInspector::FindSize(const Item& item, uint32* width, uint32* height)
{
    for (uint32 index : item.properties) {
        // Index 0 stands for no property, and the first ispe found decides.
        if (index == 0 || index > fProperties.size() || fProperties[index - 1].type != fourcc("ispe"))
            continue;
        uint8 content[12];
        // The size comes after 4 bytes of version and flags. A property too short for it is
        // treated as no size at all.
        if (fReader.ReadAt(fProperties[index - 1].offset, content, sizeof(content)) != (ssize_t)sizeof(content))
            return false;
        *width = (uint32)big_endian(content + 4, 4);
        *height = (uint32)big_endian(content + 8, 4);
        return true;
    }
    return false;
}

// Bytes of an item's data, from start, across its extents.
bool HEIFInspector::ReadItemData(const Item& item, uint64 start, void* buffer, size_t size)
{
    uint8* out = (uint8*)buffer;
    // Offsets count from the start of the file or, for construction method 1, from the start of
    // the idat content, and limit is the end of the same range. Data built from other items is not
    // supported.
    uint64 base = item.baseOffset;
    uint64 limit = fLength;
    if (item.constructionMethod == 1) {
        base += fIdat.offset;
        limit = fIdat.offset + fIdat.length;
    } else if (item.constructionMethod != 0) {
        return false;
    }
    for (const Extent& extent : item.extents) {
        uint64 offset = base + extent.offset;
        // A length of 0 means everything from the extent's offset to the limit.
        uint64 length = extent.length != 0 ? extent.length : (limit > offset ? limit - offset : 0);
        // Extents that end before start are passed over and their length taken off it. With
        // extents of 10 and 20 bytes, reading 4 bytes from 12 skips the first and takes bytes 2 to
        // 5 of the second.
        if (start >= length) {
            start -= length;
            continue;
        }
        uint64 take = std::min<uint64>(length - start, size);
        if (offset + start + take > limit || fReader.ReadAt(offset + start, out, (size_t)take) != (ssize_t)take)
            return false;
        out += take;
        size -= (size_t)take;
        start = 0;
        if (size == 0)
            return true;
    }
    // Getting here with bytes still wanted means that the extents ran out, and the buffer may be
    // partly filled.
    return size == 0;
}

// A grid (or an overlay) is drawn on a canvas of the sides its data gives, which
// must be the sides of its size property (libheif misreads a grid of other sides);
// a grid's tiles must be there.
status_t HEIFInspector::CheckGrid(const Item& item, uint32 width, uint32 height)
{
    // version, flags, then a grid's rows and columns less one, or an overlay's four
    // 16-bit fill values; then the canvas's sides, 32 bits each when flags say so.
    uint8 head[4];
    if (!ReadItemData(item, 0, head, sizeof(head)))
        return B_ILLEGAL_DATA;
    bool overlay = item.type == fourcc("iovl");
    int sideBytes = (head[1] & 1) ? 4 : 2;
    uint8 sides[8];
    // The sides begin after version and flags (2 bytes) and either the grid's 2 bytes or the
    // overlay's 8, hence 4 or 10.
    if (!ReadItemData(item, overlay ? 10 : 4, sides, 2 * sideBytes))
        return B_ILLEGAL_DATA;
    uint64 canvasWidth = big_endian(sides, sideBytes);
    uint64 canvasHeight = big_endian(sides + sideBytes, sideBytes);
    status_t status = CheckSides(canvasWidth, canvasHeight);
    if (status != B_OK)
        return status;
    // libheif's own writer gives a turned picture's size property the turned sides.
    bool same = canvasWidth == width && canvasHeight == height;
    bool turned = canvasWidth == height && canvasHeight == width;
    if (!same && !turned)
        return B_ILLEGAL_DATA;
    // Stored values of 1 and 2 mean 2 rows of 3 tiles, so at least 6 references are needed; more
    // are accepted.
    if (!overlay && (uint64)(head[2] + 1) * (head[3] + 1) > item.tiles.size())
        return B_ILLEGAL_DATA;
    return B_OK;
}

// The HEVC sequence parameters of a picture: in its configuration and at the start
// of its data.
status_t HEIFInspector::CheckCoding(const Item& item)
{
    // Used for the data below when the item has no hvcC property to give another width.
    int lengthSize = 4;
    for (uint32 index : item.properties) {
        if (index == 0 || index > fProperties.size() || fProperties[index - 1].type != fourcc("hvcC"))
            continue;
        const Property& property = fProperties[index - 1];
        if (property.size > 1 << 20)
            return B_ILLEGAL_DATA;
        std::vector<uint8> config((size_t)property.size);
        // The fixed part takes 23 bytes, the last being the number of arrays, so config[21] and
        // config[22] below exist.
        if (fReader.ReadAt(property.offset, config.data(), config.size()) != (ssize_t)config.size()
            || config.size() < 23)
            return B_ILLEGAL_DATA;
        // The low two bits give a width of 1 to 4 bytes, so a length and the 2-byte unit header
        // fit the 6 bytes of head further down.
        lengthSize = (config[21] & 3) + 1;
        size_t at = 23;
        for (int array = 0; array < config[22]; array++) {
            // Each step of at is checked against the space left first, so at never passes
            // config.size() and this subtraction does not wrap.
            if (config.size() - at < 3)
                return B_ILLEGAL_DATA;
            int type = config[at] & 0x3f;
            size_t units = (size_t)big_endian(&config[at + 1], 2);
            at += 3;
            for (size_t u = 0; u < units; u++) {
                if (config.size() - at < 2)
                    return B_ILLEGAL_DATA;
                size_t length = (size_t)big_endian(&config[at], 2);
                at += 2;
                if (config.size() - at < length)
                    return B_ILLEGAL_DATA;
                uint64 width, height;
                // The size is parsed just for sequence parameter sets, and the sides are used just
                // when parsing succeeded.
                if (type == kSequenceParameterSet && sequence_picture_size(&config[at], length, &width, &height)) {
                    status_t status = CheckSides(width, height);
                    if (status != B_OK)
                        return status;
                }
                at += length;
            }
        }
    }

    // The item's data is a row of units, each a length of lengthSize bytes and then that many
    // bytes. The walk stops at the end of the data, which is no error here.
    uint64 offset = 0;
    for (int unit = 0; unit < kLeadingUnits; unit++) {
        uint8 head[6];
        if (!ReadItemData(item, offset, head, (size_t)lengthSize + 2))
            break;
        uint64 length = big_endian(head, lengthSize);
        // The type is the 6 bits after the header's first bit: a byte of 0x42 gives 33, a sequence
        // parameter set.
        int type = (head[lengthSize] >> 1) & 0x3f;
        // Types below 32 are coded picture data, so the leading parameter sets are over.
        if (type < 32 || length < 2)
            break;
        if (type == kSequenceParameterSet) {
            std::vector<uint8> set((size_t)std::min<uint64>(length, kLongestParameterSet));
            uint64 width, height;
            if (ReadItemData(item, offset + lengthSize, set.data(), set.size())
                && sequence_picture_size(set.data(), set.size(), &width, &height)) {
                status_t status = CheckSides(width, height);
                if (status != B_OK)
                    return status;
            }
        }
        // Moves past the full unit, even when just its first 4096 bytes were read.
        offset += lengthSize + length;
    }
    return B_OK;
}

bool HEIFInspector::IsPicture(uint32 id) const
{
    // The item types accepted as parts of a derived picture: HEVC, AV1 and the three derived
    // kinds.
    static const uint32 kPictureTypes[] = {fourcc("hvc1"), fourcc("av01"), fourcc("grid"), fourcc("iden"),
                                           fourcc("iovl")};
    auto found = fItems.find(id);
    return found != fItems.end()
           && std::find(std::begin(kPictureTypes), std::end(kPictureTypes), found->second.type)
                  != std::end(kPictureTypes);
}

// The pictures a derived one is made of must be pictures of the file: libheif 1.15
// takes that on trust and aborts the process when one is not.
status_t HEIFInspector::CheckParts(const Item& item, int depth)
{
    for (uint32 part : item.tiles) {
        if (!IsPicture(part))
            return B_ILLEGAL_DATA;
        // Going one level deeper each time lets CheckItem stop a chain: a grid that lists itself
        // as a tile is refused at depth 3 instead of recursing forever.
        status_t status = CheckItem(part, depth + 1);
        if (status != B_OK)
            return status;
    }
    return B_OK;
}

status_t HEIFInspector::CheckItem(uint32 id, int depth)
{
    // Parts have passed IsPicture before they get here, so an id without an item can come just
    // from Check, as the primary or an alpha picture.
    auto found = fItems.find(id);
    if (found == fItems.end())
        return B_OK;
    const Item& item = found->second;
    bool derived = item.type == fourcc("grid") || item.type == fourcc("iovl") || item.type == fourcc("iden");
    if (depth > kDeepestItem)
        return derived ? status_t(B_ILLEGAL_DATA) : status_t(B_OK);
    uint32 width = 0, height = 0;
    bool sized = FindSize(item, &width, &height);
    // The size property is checked whenever there is one, but just grids and overlays must have
    // it, as CheckGrid compares their canvas with it.
    if (sized) {
        status_t status = CheckSides(width, height);
        if (status != B_OK)
            return status;
    }
    if (item.type == fourcc("hvc1"))
        return CheckCoding(item);
    if (item.type == fourcc("grid") || item.type == fourcc("iovl")) {
        if (!sized)
            return B_ILLEGAL_DATA;
        status_t status = CheckGrid(item, width, height);
        return status == B_OK ? CheckParts(item, depth) : status;
    }
    // An iden item has no data of its own that needs checking; what it costs is decided by the
    // picture it refers to.
    if (item.type == fourcc("iden"))
        return CheckParts(item, depth);
    return B_OK;
}

status_t HEIFInspector::Check()
{
    // A stream that cannot tell its length is not judged here: HEIFDecoder::Open asks for the
    // length again and returns that error itself.
    if (fReader.GetLength(&fLength) != B_OK)
        return B_OK;
    if (!ReadMeta())
        return B_ILLEGAL_DATA;
    status_t status = CheckItem(fPrimary, 0);
    // The pairs hold the auxiliary picture first and its master second. Those of the primary
    // picture are checked from depth 0, as libheif decodes them beside it, and the first failure
    // ends the loop.
    for (size_t i = 0; status == B_OK && i + 1 < fAlphaOf.size(); i += 2) {
        if (fAlphaOf[i + 1] == fPrimary)
            status = CheckItem(fAlphaOf[i], 0);
    }
    return status;
}
