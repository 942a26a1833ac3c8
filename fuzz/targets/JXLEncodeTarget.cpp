// libFuzzer target for the JPEG XL writer alone: small pictures (flat, of a few
// colours, or of the input's own bytes) of every shape up to 64 x 64 and thin strips
// up to 512 long, written by JXLEncoder with every setting it has. Pictures this
// small reach libjxl's corner cases that the whole-translator writer target only
// meets by chance; a lossless picture must read back exactly.
#include <jxl/decode.h>

#include <cstring>
#include <vector>

#include "BitmapHeader.h"
#include "DataIO.h"
#include "FuzzEntries.h"
#include "FuzzInput.h"
#include "JXLEncoder.h"

using namespace translators;

namespace {

struct Picture {
    uint32 width = 1;
    uint32 height = 1;
    bool alpha = false;
    std::vector<uint8_t> bgra;
};

Picture TakePicture(FuzzInput& input)
{
    Picture picture;
    if (input.TakeBool()) {
        uint32 length = 1 + input.TakeBelow(512);
        bool across = input.TakeBool();
        picture.width = across ? length : 1;
        picture.height = across ? 1 : length;
    } else {
        picture.width = 1 + input.TakeBelow(64);
        picture.height = 1 + input.TakeBelow(64);
    }
    picture.alpha = input.TakeBool();
    size_t pixels = (size_t)picture.width * picture.height;
    picture.bgra.resize(pixels * 4);
    // Flat pictures and pictures of a few colours are what libjxl's tree learning
    // handles worst; raw bytes cover the rest.
    uint32 colours = input.TakeBelow(4);
    if (colours == 0) {
        picture.bgra = input.TakeFilled(pixels * 4);
    } else {
        uint32_t palette[3];
        for (uint32 i = 0; i < colours; i++)
            palette[i] = input.Take<uint32_t>();
        for (size_t i = 0; i < pixels; i++)
            memcpy(&picture.bgra[i * 4], &palette[colours == 1 ? 0 : input.TakeBelow(colours)], 4);
    }
    if (!picture.alpha) {
        for (size_t i = 0; i < pixels; i++)
            picture.bgra[i * 4 + 3] = 255;
    }
    return picture;
}

std::vector<uint8_t> BitmapStream(const Picture& picture)
{
    color_space space = picture.alpha ? B_RGBA32 : B_RGB32;
    TranslatorBitmap header = make_bitmap_header(picture.width, picture.height, space);
    std::vector<uint8_t> stream(kBitmapHeaderSize);
    encode_bitmap_header(header, stream.data());
    stream.insert(stream.end(), picture.bgra.begin(), picture.bgra.end());
    return stream;
}

// The RGBA pixels of a JPEG XL file, or an empty vector when libjxl cannot read it.
std::vector<uint8_t> DecodeRGBA(const BMallocIO& file)
{
    std::vector<uint8_t> pixels;
    JxlDecoder* decoder = JxlDecoderCreate(nullptr);
    JxlDecoderSubscribeEvents(decoder, JXL_DEC_FULL_IMAGE);
    JxlDecoderSetInput(decoder, (const uint8_t*)file.Buffer(), file.BufferLength());
    JxlDecoderCloseInput(decoder);
    JxlPixelFormat format = {4, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
    for (;;) {
        JxlDecoderStatus status = JxlDecoderProcessInput(decoder);
        if (status == JXL_DEC_NEED_IMAGE_OUT_BUFFER) {
            size_t size = 0;
            JxlDecoderImageOutBufferSize(decoder, &format, &size);
            pixels.resize(size);
            JxlDecoderSetImageOutBuffer(decoder, &format, pixels.data(), pixels.size());
        } else if (status == JXL_DEC_FULL_IMAGE || status == JXL_DEC_SUCCESS) {
            break;
        } else {
            pixels.clear();
            break;
        }
    }
    JxlDecoderDestroy(decoder);
    return pixels;
}

void CheckLossless(const Picture& picture, const BMallocIO& file)
{
    std::vector<uint8_t> rgba = DecodeRGBA(file);
    if (rgba.size() != picture.bgra.size())
        __builtin_trap();
    for (size_t i = 0; i < rgba.size(); i += 4) {
        const uint8_t* bgra = &picture.bgra[i];
        if (rgba[i] != bgra[2] || rgba[i + 1] != bgra[1] || rgba[i + 2] != bgra[0] || rgba[i + 3] != bgra[3])
            __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSetUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size);
    JXLEncoderSettings settings;
    settings.lossless = input.TakeBool();
    settings.effort = 1 + (int)input.TakeBelow(9);
    settings.quality = (int)input.TakeBelow(101);
    Picture picture = TakePicture(input);
    std::vector<uint8_t> stream = BitmapStream(picture);
    BMemoryIO source(stream.data(), stream.size());
    BMallocIO file;
    JXLEncoder encoder(&source, &file, settings, PictureLimits());
    if (encoder.Encode() == B_OK && settings.lossless)
        CheckLossless(picture, file);
    return 0;
}
