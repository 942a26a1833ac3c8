/*
 * Composes an animated PNG by rebuilding each frame as a still PNG in memory, decoding it with
 * libpng and drawing it on a canvas kept between calls. Start loads the file, and ReadChunks sorts
 * it into frames and shared header chunks that refer to fBytes by offset, so those bytes must not
 * change afterwards. ComposeNext undoes the last frame as its dispose value asks, then decodes and
 * draws the next, so frames can only be made in order. A still PNG takes the same path as one
 * frame of the whole picture.
 */
#include "APNGFrames.h"

#include <png.h>
#include <zlib.h>

#include <cstring>
#include <setjmp.h>

#include "DataIO.h"
#include "PNGDecoder.h"
#include "SourceReader.h"

using namespace translators;

namespace {

const uint8 kSignature[8] = {137, 'P', 'N', 'G', '\r', '\n', 26, '\n'};

// Packs the letters as read_u32 reads them from a file, first letter highest, so types compare as
// plain numbers.
constexpr uint32 chunk_type(const char (&name)[5])
{
    return (uint32)name[0] << 24 | (uint32)name[1] << 16 | (uint32)name[2] << 8 | (uint32)name[3];
}

const uint32 kIHDR = chunk_type("IHDR"), kIDAT = chunk_type("IDAT"), kIEND = chunk_type("IEND"),
             kacTL = chunk_type("acTL"), kfcTL = chunk_type("fcTL"), kfdAT = chunk_type("fdAT");

uint32 read_u32(const uint8* p)
{
    // The casts come before the shifts because a byte of 128 or more shifted by 24 would not fit a
    // signed int.
    return (uint32)p[0] << 24 | (uint32)p[1] << 16 | (uint32)p[2] << 8 | p[3];
}

uint16 read_u16(const uint8* p)
{
    return (uint16)(p[0] << 8 | p[1]);
}

void put_u32(std::vector<uint8>* out, uint32 value)
{
    const uint8 bytes[4] = {(uint8)(value >> 24), (uint8)(value >> 16), (uint8)(value >> 8), (uint8)value};
    out->insert(out->end(), bytes, bytes + 4);
}

void put_chunk(std::vector<uint8>* out, uint32 type, const uint8* data, size_t length)
{
    put_u32(out, (uint32)length);
    // The checksum covers the type and the data but not the length, so it starts here.
    size_t start = out->size();
    put_u32(out, type);
    out->insert(out->end(), data, data + length);
    put_u32(out, (uint32)crc32(0, out->data() + start, (uInt)(out->size() - start)));
}

// Borrows the stream it reads. The offset never passes the length, which keeps the subtraction in
// read_memory from wrapping.
struct MemoryReader {
    const uint8* data;
    size_t length;
    size_t offset;
};

void read_memory(png_structp png, png_bytep out, png_size_t count)
{
    MemoryReader* reader = (MemoryReader*)png_get_io_ptr(png);
    if (count > reader->length - reader->offset)
        png_error(png, "frame data ends early");
    memcpy(out, reader->data + reader->offset, count);
    reader->offset += count;
}

// libpng does not allow its error handler to return, so this jumps to the setjmp in DecodeFrame,
// which frees libpng's structures.
void stop_on_error(png_structp png, png_const_charp)
{
    longjmp(png_jmpbuf(png), 1);
}

void ignore_warning(png_structp, png_const_charp) {}

// A chunk type is four ASCII letters.
bool is_chunk_type(uint32 type)
{
    for (int shift = 0; shift < 32; shift += 8) {
        uint8 c = (uint8)(type >> shift);
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
            return false;
    }
    return true;
}

}  // namespace

// False only when an acTL came and the first IDAT or IEND follows without an fcTL before it: the
// default image is then no part of the animation. Just chunk headers are read, and a source that
// is no PNG or ends early gives true.
bool png_default_image_is_first_frame(BPositionIO* source)
{
    off_t position = source->Position();
    uint8 header[8];
    if (read_exactly_at(source, position, header, 8) != B_OK || memcmp(header, kSignature, 8) != 0)
        return true;
    bool animated = false;
    for (off_t offset = position + 8;;) {
        if (read_exactly_at(source, offset, header, 8) != B_OK)
            return true;
        uint32 length = read_u32(header), type = read_u32(header + 4);
        if (type == kacTL)
            animated = true;
        else if (type == kfcTL)
            return true;
        else if (type == kIDAT || type == kIEND)
            return !animated;
        // Length, type and checksum take 12 bytes around the data, so a 13-byte IHDR moves the
        // offset by 25.
        offset += 12 + (off_t)length;
    }
}

status_t APNGFrames::ReadFrameControl(const Chunk& chunk)
{
    // The fields used end at byte 26. The first four bytes hold a sequence number, which is
    // skipped.
    if (chunk.length < 26)
        return B_ILLEGAL_DATA;
    const uint8* p = fBytes.data() + chunk.offset;
    FrameControl frame;
    frame.width = read_u32(p + 4);
    frame.height = read_u32(p + 8);
    frame.x = read_u32(p + 12);
    frame.y = read_u32(p + 16);
    frame.delayNumerator = read_u16(p + 20);
    frame.delayDenominator = read_u16(p + 22);
    frame.dispose = p[24];
    frame.blend = p[25];
    // Only the size is checked here; a frame that reaches outside the canvas is clipped in
    // DisposeLast and Draw.
    if (frame.width == 0 || frame.height == 0 || frame.width > kMaxPictureSide || frame.height > kMaxPictureSide)
        return B_ILLEGAL_DATA;
    fFrames.push_back(frame);
    return B_OK;
}

status_t APNGFrames::ReadChunks()
{
    if (fBytes.size() < 8 || memcmp(fBytes.data(), kSignature, 8) != 0)
        return B_NO_TRANSLATOR;
    bool animated = false, seenData = false, defaultInAnimation = false;
    int32 plays = 1;
    size_t offset = 8;
    // Twelve bytes is the smallest chunk, and this test also keeps the subtraction of 12 below
    // from wrapping.
    while (offset + 12 <= fBytes.size()) {
        Chunk chunk = {read_u32(fBytes.data() + offset + 4), offset + 8, read_u32(fBytes.data() + offset)};
        if (!is_chunk_type(chunk.type) || chunk.length > fBytes.size() - offset - 12)
            break;  // broken or cut short: the frames read so far stand
        // The first chunk starts at 8 with its data at 16; with 13 bytes of data the next one
        // starts at 33.
        offset += 12 + (size_t)chunk.length;
        const uint8* data = fBytes.data() + chunk.offset;
        if (chunk.type == kIHDR && chunk.length == 13) {
            fHeader.assign(data, data + 13);
        } else if (chunk.type == kacTL && chunk.length >= 8 && !seenData) {
            animated = true;
            // The frame count in front of this field is not used, as the fcTL chunks found are
            // counted instead. A play count of 0 means endless.
            plays = (int32)std::min<uint32>(read_u32(data + 4), INT32_MAX);
        } else if (chunk.type == kfcTL) {
            if (ReadFrameControl(chunk) != B_OK)
                break;
            // An fcTL ahead of the first IDAT makes the default image the first frame.
            defaultInAnimation = defaultInAnimation || !seenData;
        } else if (chunk.type == kIDAT) {
            seenData = true;
            // Without its own fcTL the default image is only a fallback for viewers that show
            // stills, and its data is left out.
            if (animated && defaultInAnimation && fFrames.size() == 1)
                fFrames.back().data.push_back(chunk);
        } else if (chunk.type == kfdAT && chunk.length > 4 && !fFrames.empty()) {
            // An fdAT is an IDAT with a four-byte sequence number in front: 100 bytes hold 96 of
            // picture data.
            fFrames.back().data.push_back({chunk.type, chunk.offset + 4, chunk.length - 4});
        } else if (chunk.type == kIEND) {
            break;
        } else if (!seenData && fFrames.empty() && chunk.type != kIHDR) {
            // Chunks such as PLTE and tRNS apply to every frame, so FrameStream repeats them in
            // each stream.
            fHeaderChunks.push_back(chunk);
        }
    }
    // Start and FrameStream index into the header without checking its size again.
    if (fHeader.size() != 13)
        return B_ILLEGAL_DATA;
    // A frame without data (the file was cut) ends the animation before it.
    while (!fFrames.empty() && fFrames.back().data.empty())
        fFrames.pop_back();
    if (!animated || fFrames.empty()) {
        // A still: its one frame is the whole picture.
        fFrames.clear();
        FrameControl still = {read_u32(fHeader.data()), read_u32(fHeader.data() + 4), 0, 0, 0, 100, 0, 0, {}};
        // The loop above keeps no IDAT of a still, so the file is walked again to collect them.
        for (size_t at = 8; at + 12 <= fBytes.size();) {
            Chunk chunk = {read_u32(fBytes.data() + at + 4), at + 8, read_u32(fBytes.data() + at)};
            if (chunk.length > fBytes.size() - at - 12)
                break;
            if (chunk.type == kIDAT)
                still.data.push_back(chunk);
            at += 12 + (size_t)chunk.length;
        }
        fFrames.push_back(still);
        plays = 1;
    }
    fFacts = FrameFacts();
    fFacts.count = (int32)fFrames.size();
    fFacts.loops = plays;
    for (const FrameControl& frame : fFrames) {
        // APNG reads a zero denominator as hundredths of a second: 5/0 becomes 50000 microseconds,
        // while 1/30 becomes 33333, rounded down.
        uint32 denominator = frame.delayDenominator == 0 ? 100 : frame.delayDenominator;
        fFacts.durations.push_back((int64)frame.delayNumerator * 1000000 / denominator);
    }
    return B_OK;
}

status_t APNGFrames::Start(BPositionIO* source, const PictureLimits& limits)
{
    fLimits = limits;
    status_t status = read_whole_source(source, limits, &fBytes);
    if (status == B_OK)
        status = ReadChunks();
    if (status == B_OK)
        status = fCanvas.Allocate(read_u32(fHeader.data()), read_u32(fHeader.data() + 4), limits);
    fNext = 0;
    // Tells DisposeLast that there is no frame to undo yet.
    fLast = -1;
    return status;
}

std::vector<uint8> APNGFrames::FrameStream(const FrameControl& frame) const
{
    std::vector<uint8> stream(kSignature, kSignature + 8);
    std::vector<uint8> header = fHeader;
    // Puts the frame's own size in place of the picture's, highest byte first: a width of 300
    // becomes 0 0 1 44. The bit depth, colour type and interlacing bytes stay.
    for (int i = 0; i < 4; i++) {
        header[i] = (uint8)(frame.width >> (24 - 8 * i));
        header[4 + i] = (uint8)(frame.height >> (24 - 8 * i));
    }
    put_chunk(&stream, kIHDR, header.data(), header.size());
    for (const Chunk& chunk : fHeaderChunks)
        put_chunk(&stream, chunk.type, fBytes.data() + chunk.offset, chunk.length);
    // fdAT data goes out as IDAT too, which libpng can decode as a still; put_chunk works out new
    // checksums.
    for (const Chunk& chunk : frame.data)
        put_chunk(&stream, kIDAT, fBytes.data() + chunk.offset, chunk.length);
    put_chunk(&stream, kIEND, nullptr, 0);
    return stream;
}

// Decodes one frame's stream with libpng into BGRA, as the first picture is decoded.
status_t APNGFrames::DecodeFrame(const FrameControl& frame, std::vector<uint8>* bgra)
{
    // A frame states its own size, so it is held to the limits before its buffer is allocated.
    status_t status = check_picture_size(frame.width, frame.height, B_RGBA32, fLimits);
    if (status != B_OK)
        return status;
    std::vector<uint8> stream = FrameStream(frame);
    // Reading starts behind the signature, which png_set_sig_bytes below reports as already
    // consumed. The two must agree.
    MemoryReader reader = {stream.data(), stream.size(), 8};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, stop_on_error, ignore_warning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return B_NO_MEMORY;
    }
    // Declared before setjmp because a longjmp runs no destructors; these are then freed by the
    // normal return.
    std::vector<png_bytep> rows;
    std::unique_ptr<ColorProfile> profile;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return B_ILLEGAL_DATA;
    }
    png_set_read_fn(png, &reader, read_memory);
    png_set_sig_bytes(png, 8);
    png_read_info(png, info);
    int colorType = png_get_color_type(png, info);
    int bitDepth = png_get_bit_depth(png, info);
    bool hasTransparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (fConvertProfiles)
        profile = png_color_profile(png, info);
    // These steps bring every colour type to 8-bit BGRA: palettes and grey become RGB, tRNS
    // becomes alpha, 16 bits are scaled to 8, and a picture without transparency gets an alpha of
    // 255.
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (hasTransparency)
        png_set_tRNS_to_alpha(png);
    if (bitDepth == 16)
        png_set_scale_16(png);
    if (!(colorType & PNG_COLOR_MASK_COLOR))
        png_set_gray_to_rgb(png);
    png_set_bgr(png);
    if (!(colorType & PNG_COLOR_MASK_ALPHA) && !hasTransparency)
        png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // The rows below are laid out at four bytes a pixel, so any other row size would make libpng
    // write in the wrong places.
    if (png_get_rowbytes(png, info) != (size_t)frame.width * 4)
        png_error(png, "unexpected row size");
    bgra->assign((size_t)frame.width * frame.height * 4, 0);
    for (uint32 y = 0; y < frame.height; y++)
        rows.push_back(bgra->data() + (size_t)y * frame.width * 4);
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    if (profile != nullptr)
        profile->ConvertRows(bgra->data(), frame.width, frame.height, (size_t)frame.width * 4);
    return B_OK;
}

// Runs at the start of the next ComposeNext, not after drawing, so that the canvas still holds the
// finished frame when ComposeNext returns.
void APNGFrames::DisposeLast()
{
    if (fLast < 0)
        return;
    const FrameControl& last = fFrames[fLast];
    uint32 x, y, w, h;
    if (!fCanvas.Clip(last.x, last.y, last.width, last.height, &x, &y, &w, &h))
        return;
    // The first frame put back to what was before it is cleared.
    if (last.dispose == 1 || (last.dispose == 2 && fLast == 0))
        fCanvas.Clear(x, y, w, h);
    else if (last.dispose == 2)
        fCanvas.Restore(x, y, w, h, fUnder);
}

void APNGFrames::Draw(const FrameControl& frame, const std::vector<uint8>& bgra)
{
    uint32 x, y, w, h;
    if (!fCanvas.Clip(frame.x, frame.y, frame.width, frame.height, &x, &y, &w, &h))
        return;
    // Has to happen before the first pixel is drawn. DisposeLast clips the same way, so it
    // restores exactly this area.
    if (frame.dispose == 2)
        fCanvas.Save(x, y, w, h, &fUnder);
    for (uint32 row = 0; row < h; row++) {
        uint8* out = fCanvas.Row(y + row) + (size_t)x * 4;
        // Source rows keep the frame's full width even when clipped: a frame 50 wide at x 80 on a
        // canvas 100 wide copies 20 pixels a row but steps by 50.
        const uint8* in = bgra.data() + ((size_t)(y - frame.y + row) * frame.width + (x - frame.x)) * 4;
        // Blend 0 replaces the canvas pixels, alpha included.
        if (frame.blend == 0) {
            memcpy(out, in, (size_t)w * 4);
            continue;
        }
        for (uint32 i = 0; i < w; i++, out += 4, in += 4) {
            uint32 a = in[3];
            if (a == 255) {
                memcpy(out, in, 4);
            } else if (a != 0) {
                // Unpremultiplied "over": the result's alpha, then each colour weighted.
                uint32 under = out[3] * (255 - a) / 255;
                // A value of 200 with alpha 128 over an opaque 100: under is 127, alpha 255, and
                // the result (25600 + 12700 + 127) / 255 = 150. Since a is not 0 here, the
                // division is never by zero.
                uint32 alpha = a + under;
                for (int c = 0; c < 3; c++)
                    out[c] = (uint8)((in[c] * a + out[c] * under + alpha / 2) / alpha);
                out[3] = (uint8)alpha;
            }
        }
    }
}

status_t APNGFrames::ComposeNext()
{
    if (fNext >= (int32)fFrames.size())
        return B_BAD_INDEX;
    // Comes before Draw, which may overwrite fUnder with the area under the new frame.
    DisposeLast();
    const FrameControl& frame = fFrames[fNext];
    std::vector<uint8> bgra;
    // A failure leaves fNext and fLast as they were, so another call tries the same frame again.
    status_t status = DecodeFrame(frame, &bgra);
    if (status != B_OK)
        return status;
    Draw(frame, bgra);
    // Reports the frame's own dispose and blend values; the canvas already has the blending
    // applied.
    fDisposal = frame.dispose == 1   ? B_FRAME_DISPOSE_BACKGROUND
                : frame.dispose == 2 ? B_FRAME_DISPOSE_PREVIOUS
                                     : B_FRAME_DISPOSE_NONE;
    fBlend = frame.blend == 1 ? B_FRAME_BLEND_OVER : B_FRAME_BLEND_SOURCE;
    fLast = fNext++;
    return B_OK;
}
