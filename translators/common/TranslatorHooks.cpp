#include "TranslatorHooks.h"

#include <cstdio>

#include "BitmapStreamReader.h"
#include "Message.h"

namespace translators {

void fill_info(translator_info* info, const translation_format& format)
{
    info->type = format.type;
    info->group = format.group;
    info->quality = format.quality;
    info->capability = format.capability;
    snprintf(info->name, sizeof(info->name), "%s", format.name);
    snprintf(info->MIME, sizeof(info->MIME), "%s", format.MIME);
}

Direction translation_direction(uint32 inputType, uint32 outType, uint32 ownType)
{
    if (inputType == ownType && (outType == 0 || outType == B_TRANSLATOR_BITMAP))
        return Direction::kDecode;
    if (inputType == B_TRANSLATOR_BITMAP && (outType == 0 || outType == ownType))
        return Direction::kEncode;
    return Direction::kNone;
}

bool decodes_to(uint32 outType)
{
    return outType == 0 || outType == B_TRANSLATOR_BITMAP;
}

status_t identify_bitmap_input(BPositionIO* source, const translation_format& bitsFormat, uint32 outType,
                               translator_info* info, uint32 ownType, uint32 otherOwnType)
{
    if (outType != 0 && outType != ownType && (otherOwnType == 0 || outType != otherOwnType))
        return B_NO_TRANSLATOR;
    TranslatorBitmap header;
    if (identify_bitmap_stream(source, &header) != B_OK)
        return B_NO_TRANSLATOR;
    fill_info(info, bitsFormat);
    return B_OK;
}

const char* comment_from(const BMessage* ioExtension)
{
    const char* comment;
    if (ioExtension == NULL || ioExtension->FindString(B_TRANSLATOR_EXT_COMMENT, &comment) != B_OK)
        return NULL;
    return comment[0] != '\0' ? comment : NULL;
}

}  // namespace translators
