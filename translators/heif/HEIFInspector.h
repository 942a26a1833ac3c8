// HEIFInspector: a look at a HEIF file's boxes before libheif decodes anything,
// for what libheif 1.15 takes on trust and pays for with gigabytes: every picture
// it would decode for the primary item (the item, the tiles of a grid, the alpha
// picture and its tiles) must have sides within the limits, both in its size
// property and in the HEVC sequence parameters it carries (in its configuration
// and at the start of its data), and a grid must be the size its size property
// says (or that size turned, as libheif's own writer gives it). The pictures a
// grid, an overlay or an identity item is made of must be pictures of the file. A
// file that breaks one of these is refused before libheif allocates for it.
//
// A file whose boxes cannot be read at all is refused too.
#pragma once

#include <map>
#include <vector>

#include "PictureLimits.h"
#include "SourceReader.h"

class BPositionIO;

class HEIFInspector {
public:
    HEIFInspector(BPositionIO* source, const translators::PictureLimits& limits);

    // B_OK, or B_NO_MEMORY for a picture over the limits, B_ILLEGAL_DATA for sizes
    // that contradict each other.
    status_t Check();

private:
    struct Extent {
        uint64 offset;
        uint64 length;
    };
    struct Item {
        uint32 type = 0;
        int constructionMethod = 0;  // 0 in the file, 1 in the idat box
        uint64 baseOffset = 0;
        std::vector<Extent> extents;
        std::vector<uint32> properties;  // indexes into fProperties, from 1
        std::vector<uint32> tiles;       // dimg references of a derived picture
    };
    struct Property {
        uint32 type;
        uint64 offset;  // of the box's content
        uint64 size;
    };

    bool ReadMeta();
    bool ReadBoxes(uint64 offset, uint64 end, bool inMeta);
    bool ReadItemInfo(uint64 offset, uint64 end);
    bool ReadLocations(uint64 offset, uint64 end);
    bool ReadProperties(uint64 offset, uint64 end);
    bool ReadAssociations(uint64 offset, uint64 end);
    bool ReadReferences(uint64 offset, uint64 end);

    status_t CheckItem(uint32 id, int depth);
    status_t CheckParts(const Item& item, int depth);
    bool IsPicture(uint32 id) const;
    status_t CheckSides(uint64 width, uint64 height) const;
    status_t CheckGrid(const Item& item, uint32 width, uint32 height);
    status_t CheckCoding(const Item& item);
    bool ReadItemData(const Item& item, uint64 start, void* buffer, size_t size);
    bool FindSize(const Item& item, uint32* width, uint32* height);

    translators::SourceReader fReader;
    translators::PictureLimits fLimits;
    uint64 fLength;
    uint32 fPrimary;
    Extent fIdat;
    std::map<uint32, Item> fItems;
    std::vector<Property> fProperties;
    std::vector<uint32> fAlphaOf;  // pairs: alpha item, its master
};
