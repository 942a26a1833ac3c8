#include "TranslatorHooks.h"

#include <cstdio>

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

bool decodes_to(uint32 outType)
{
    return outType == 0 || outType == B_TRANSLATOR_BITMAP;
}

const char* comment_from(const BMessage* ioExtension)
{
    const char* comment;
    if (ioExtension == nullptr || ioExtension->FindString(B_TRANSLATOR_EXT_COMMENT, &comment) != B_OK)
        return nullptr;
    return comment[0] != '\0' ? comment : nullptr;
}

}  // namespace translators
