#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "ColorProfile.h"
#include "DataIO.h"
#include "FuzzEntries.h"
#include "FuzzInput.h"
#include "FuzzPictures.h"
#include "Message.h"
#include "PictureLimits.h"
#include "ProgressiveBitmapStream.h"
#include "TranslationDefs.h"
#include "TranslatorAddOn.h"

namespace {

// Pictures a reader takes: 128 x 128 in 32 bits, big enough for every code path
// (several bands, tiles and groups), small enough that even a picture the fuzzer
// makes as large as allowed decodes in a millisecond or two under the sanitizers.
// The default limit itself is held by the hostile-file tests.
const int64 kFuzzReadPictureBytes = 64 << 10;
// Pictures a writer is given and reads back: the codec's working memory for them
// stays within this too.
const int64 kFuzzWritePictureBytes = 1 << 20;
// The most pixel bytes a writer is given.
const uint64_t kLongestStream = 1 << 20;

void AddLimit(BMessage* ioExtension, int64 maxBytes)
{
    ioExtension->RemoveName(kMaxPictureBytesField);
    ioExtension->AddInt64(kMaxPictureBytesField, maxBytes);
}

// Identify, then translate into the bitmap stream on destination, as the roster does.
status_t Decode(const translator_descriptor* translator, BPositionIO* source, BMessage* ioExtension,
                BPositionIO* destination)
{
    translator_info info;
    memset(&info, 0, sizeof(info));
    source->Seek(0, SEEK_SET);
    status_t status = translator->identify(source, nullptr, ioExtension, &info, B_TRANSLATOR_BITMAP);
    if (status != B_OK)
        return status;
    source->Seek(0, SEEK_SET);
    return translator->translate(source, &info, ioExtension, B_TRANSLATOR_BITMAP, destination);
}

// The output types of a translator other than the bitmap stream: what it writes.
std::vector<uint32> WrittenTypes(const translator_descriptor* translator)
{
    std::vector<uint32> types;
    for (int32 i = 0; i < translator->output_format_count; i++) {
        if (translator->output_formats[i].type != B_TRANSLATOR_BITMAP)
            types.push_back(translator->output_formats[i].type);
    }
    return types;
}

// The translator's own settings, each given a value from the input.
void TakeSettings(const translator_descriptor* translator, FuzzInput& input, BMessage* ioExtension)
{
    if (translator->get_config_message == nullptr)
        return;
    BMessage defaults;
    translator->get_config_message(&defaults);
    char* name = nullptr;
    type_code type = 0;
    for (int32 i = 0; defaults.GetInfo(B_ANY_TYPE, i, &name, &type) == B_OK; i++) {
        if (strcmp(name, kMaxPictureBytesField) == 0)
            continue;
        if (type == B_BOOL_TYPE) {
            ioExtension->AddBool(name, input.TakeBool());
        } else if (type == B_INT32_TYPE) {
            int32 value = 0;
            defaults.FindInt32(name, &value);
            switch (input.TakeBelow(4)) {
                case 0:
                    value = input.Take<int32>();
                    break;
                case 1:
                    value = int32(input.TakeBelow(101));
                    break;
                default:
                    break;
            }
            ioExtension->AddInt32(name, value);
        }
    }
}

std::vector<uint8_t> TakeBitmapStream(FuzzInput& input)
{
    size_t length = 0;
    if (input.TakeBelow(8) == 0) {
        const uint8_t* bytes = input.TakeRest(&length);
        return std::vector<uint8_t>(bytes, bytes + length);
    }
    FuzzBitsHeader header = TakeBitsHeader(input, TakeColorSpace(input), 48);
    std::vector<uint8_t> stream = header.Bytes();
    // A stream may also end before its pixels do, as one that claims more than
    // kLongestStream bytes always does.
    uint64_t pixelBytes = std::min<uint64_t>(header.dataSize, kLongestStream);
    if (input.TakeBelow(8) == 0)
        pixelBytes = input.TakeBelow(uint32_t(pixelBytes + 1));
    const uint8_t* bytes = input.TakeRest(&length);
    size_t start = stream.size();
    stream.resize(start + pixelBytes);
    for (uint64_t i = 0; i < pixelBytes; i += std::max<size_t>(length, 1)) {
        size_t piece = std::min<size_t>(std::max<size_t>(length, 1), pixelBytes - i);
        if (length > 0)
            memcpy(&stream[start + i], bytes, piece);
    }
    return stream;
}

// What a writer says it wrote must read back through the same translator.
void CheckReadsBack(const translator_descriptor* translator, const BMallocIO& written)
{
    BMemoryIO back(written.Buffer(), written.BufferLength());
    BMessage ioExtension;
    AddLimit(&ioExtension, kFuzzWritePictureBytes);
    ProgressiveBitmapStream stream(nullptr, nullptr, false, false);
    status_t status = Decode(translator, &back, &ioExtension, &stream);
    if (status != B_OK || stream.Bitmap() == nullptr) {
        fprintf(stderr, "%s wrote %zu bytes that it cannot read back (status %d)\n", translator->name,
                written.BufferLength(), int(status));
        abort();
    }
}

}  // namespace

int FuzzTranslatorRead(const translator_descriptor* translator, const uint8_t* data, size_t size)
{
    return FuzzTranslatorReadWithin(translator, data, size, kFuzzReadPictureBytes);
}

int FuzzTranslatorReadWithin(const translator_descriptor* translator, const uint8_t* data, size_t size,
                             int64_t maxPictureBytes)
{
    BMemoryIO source(data, size);
    BMessage ioExtension;
    AddLimit(&ioExtension, maxPictureBytes);
    // Making a colour profile costs more than decoding a small picture; the colour
    // conversion has a target of its own.
    ioExtension.AddBool(kConvertProfilesField, false);
    ProgressiveBitmapStream stream(nullptr, nullptr, false, false);
    if (Decode(translator, &source, &ioExtension, &stream) == B_NO_TRANSLATOR)
        return 0;
    // A file that gave no bitmap gives none in the palette either: most inputs stop here.
    if (stream.Bitmap() == nullptr)
        return 0;

    // The same again into a plain memory stream, asking for the screen palette.
    ioExtension.AddInt32(B_TRANSLATOR_EXT_BITMAP_COLOR_SPACE, B_CMAP8);
    BMallocIO plain;
    Decode(translator, &source, &ioExtension, &plain);
    return 0;
}

int FuzzTranslatorWrite(const translator_descriptor* translator, const uint8_t* data, size_t size)
{
    std::vector<uint32> types = WrittenTypes(translator);
    if (types.empty())
        return 0;
    FuzzInput input(data, size);
    uint32 outType = types[input.TakeBelow(uint32_t(types.size()))];
    BMessage ioExtension;
    TakeSettings(translator, input, &ioExtension);
    AddLimit(&ioExtension, kFuzzWritePictureBytes);
    if (input.TakeBool()) {
        size_t length = 0;
        const uint8_t* comment = input.TakeBytes(input.Take<uint8_t>() * 2u, &length);
        ioExtension.AddString(B_TRANSLATOR_EXT_COMMENT, std::string(comment, comment + length).c_str());
    }

    std::vector<uint8_t> bits = TakeBitmapStream(input);
    BMemoryIO source(bits.data(), bits.size());
    translator_info info;
    memset(&info, 0, sizeof(info));
    if (translator->identify(&source, nullptr, &ioExtension, &info, outType) != B_OK)
        return 0;
    source.Seek(0, SEEK_SET);
    BMallocIO written;
    if (translator->translate(&source, &info, &ioExtension, outType, &written) == B_OK)
        CheckReadsBack(translator, written);
    return 0;
}
