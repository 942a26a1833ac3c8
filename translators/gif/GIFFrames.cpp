/*
 * Plays a GIF held in memory, composing its frames one after another on a single canvas. Start
 * reads the source and has Scan walk the file once for the frame count, durations, loop count and
 * canvas size; the file is then opened again from its beginning for drawing. ComposeNext first
 * undoes the last frame as its disposal asks, then finds and draws the next, so frames can only be
 * composed in order. The rectangle, disposal and saved pixels of the last frame are kept in
 * members between calls.
 */
#include "GIFFrames.h"

#include <cstring>

using namespace translators;

namespace {

const int kDisposeBackground = 2;
const int kDisposePrevious = 3;

// Values other than 2 and 3 leave the frame in place.
int32 frame_disposal_of(int disposal)
{
    if (disposal == kDisposeBackground)
        return B_FRAME_DISPOSE_BACKGROUND;
    if (disposal == kDisposePrevious)
        return B_FRAME_DISPOSE_PREVIOUS;
    return B_FRAME_DISPOSE_NONE;
}

// The canvas row of the n-th line an interlaced frame delivers.
uint32 interlaced_row(uint32 line, uint32 height)
{
    static const uint32 kStarts[] = {0, 4, 2, 1};
    static const uint32 kSteps[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; pass++) {
        uint32 rows = height > kStarts[pass] ? (height - kStarts[pass] + kSteps[pass] - 1) / kSteps[pass] : 0;
        if (line < rows)
            return kStarts[pass] + line * kSteps[pass];
        line -= rows;
    }
    // Reached only when line is not below height.
    return height;
}

// Null is accepted, for an object destroyed before its file was opened.
void close_gif(GifFileType* gif)
{
    int error;
    if (gif != nullptr)
        DGifCloseFile(gif, &error);
}

}  // namespace

GIFFrames::~GIFFrames()
{
    close_gif(fGif);
}

std::unique_ptr<FrameCompositor> GIFFrames::Make()
{
    return std::make_unique<GIFFrames>();
}

// Hands out at most what is left, so a request for 255 bytes with 10 remaining gets 10, and the
// end of the data gives 0.
int GIFFrames::ReadMemory(GifFileType* gif, GifByteType* buffer, int length)
{
    GIFFrames* frames = (GIFFrames*)gif->UserData;
    size_t left = frames->fBytes.size() - frames->fReadOffset;
    size_t count = length > 0 ? std::min(left, (size_t)length) : 0;
    memcpy(buffer, frames->fBytes.data() + frames->fReadOffset, count);
    frames->fReadOffset += count;
    return (int)count;
}

// Rewinds fReadOffset, which belongs to the object and not to the handle, so two open handles must
// not be read in turn. The caller closes the handle.
status_t GIFFrames::Open(GifFileType** gif)
{
    fReadOffset = 0;
    int error = 0;
    *gif = DGifOpen(this, ReadMemory, &error);
    if (*gif == nullptr)
        return error == D_GIF_ERR_NOT_GIF_FILE ? (status_t)B_NO_TRANSLATOR : (status_t)B_ILLEGAL_DATA;
    return B_OK;
}

status_t GIFFrames::ReadExtension(GifFileType* gif, Control* control)
{
    int code;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) == GIF_ERROR)
        return B_ILLEGAL_DATA;
    if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4) {
        // Disposal is bits 2 to 4 of the flags and transparency bit 0: flags 9 mean disposal 2
        // with a transparent index. The delay is little-endian, in hundredths of a second.
        control->disposal = (block[1] >> 2) & 0x07;
        control->delay = block[2] | (block[3] << 8);
        control->transparent = (block[1] & 0x01) ? block[4] : -1;
    }
    // block[0] is the length and the 11-character application name follows it; both names are read
    // as carrying a loop count.
    bool netscape = code == APPLICATION_EXT_FUNC_CODE && block != nullptr && block[0] >= 11
                    && (memcmp(block + 1, "NETSCAPE2.0", 11) == 0 || memcmp(block + 1, "ANIMEXTS1.0", 11) == 0);
    // Runs to the end of the extension even after the count is found, because the next record
    // starts behind the last sub-block.
    while (block != nullptr) {
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR)
            return B_ILLEGAL_DATA;
        if (netscape && block != nullptr && block[0] >= 3 && block[1] == 1) {
            // The count of repetitions after the first play, as browsers read it.
            int repeats = block[2] | (block[3] << 8);
            // A stored 3 becomes 4 plays, while 0, GIF's endless loop, stays 0.
            fFacts.loops = repeats == 0 ? 0 : repeats + 1;
            netscape = false;
        }
    }
    return B_OK;
}

// Reads records up to the next image descriptor; B_BAD_INDEX at the end of the file.
status_t GIFFrames::NextImage(GifFileType* gif, Control* control)
{
    // control ends up with the last graphics control before the image, so callers pass a fresh one
    // for each frame.
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR)
            return B_ILLEGAL_DATA;
        if (type == IMAGE_DESC_RECORD_TYPE)
            return DGifGetImageDesc(gif) == GIF_ERROR ? (status_t)B_ILLEGAL_DATA : (status_t)B_OK;
        if (type == TERMINATE_RECORD_TYPE)
            return B_BAD_INDEX;
        if (type == EXTENSION_RECORD_TYPE) {
            status_t status = ReadExtension(gif, control);
            if (status != B_OK)
                return status;
        }
    }
}

// Steps over the compressed blocks without decoding pixels, which also shows whether the data is
// there to its end.
status_t GIFFrames::SkipImageData(GifFileType* gif)
{
    int codeSize;
    GifByteType* block = nullptr;
    if (DGifGetCode(gif, &codeSize, &block) == GIF_ERROR)
        return B_ILLEGAL_DATA;
    while (block != nullptr) {
        if (DGifGetCodeNext(gif, &block) == GIF_ERROR)
            return B_ILLEGAL_DATA;
    }
    return B_OK;
}

// Counts the frames and reads their delays and the loop count; a frame cut short
// or broken ends the animation before it.
status_t GIFFrames::Scan()
{
    GifFileType* gif = nullptr;
    status_t status = Open(&gif);
    if (status != B_OK)
        return status;
    fFacts = FrameFacts();
    // One play, unless the file has a loop extension.
    fFacts.loops = 1;
    fFacts.count = 0;
    uint32 width = (uint32)std::max(gif->SWidth, 0), height = (uint32)std::max(gif->SHeight, 0);
    for (;;) {
        Control control;
        status = NextImage(gif, &control);
        // Later frames do not enlarge the canvas; DrawFrame clips them to it.
        if (status == B_OK && fFacts.count == 0) {
            const GifImageDesc& frame = gif->Image;
            if (frame.Left < 0 || frame.Top < 0 || frame.Width < 0 || frame.Height < 0)
                break;
            // The first picture sets the canvas, as when it is read alone.
            width = std::max(width, (uint32)(frame.Left + frame.Width));
            height = std::max(height, (uint32)(frame.Top + frame.Height));
        }
        if (status == B_OK)
            status = SkipImageData(gif);
        // The end of the file and a broken record both stop the loop, and the frames counted so
        // far remain usable.
        if (status != B_OK)
            break;
        fFacts.count++;
        // Hundredths of a second to microseconds: a delay of 10 becomes 100000.
        fFacts.durations.push_back((int64)control.delay * 10000);
    }
    // Closed before Start opens the drawing handle, which shares the read offset.
    close_gif(gif);
    if (fFacts.count == 0)
        return B_ILLEGAL_DATA;
    if (fFacts.count == 1)
        fFacts.loops = 1;
    return fCanvas.Allocate(width, height, fLimits);
}

// fBytes has to stay unchanged from here on, as fGif reads from it for as long as frames are
// composed.
status_t GIFFrames::Start(BPositionIO* source, const PictureLimits& limits)
{
    fLimits = limits;
    status_t status = read_whole_source(source, limits, &fBytes);
    if (status == B_OK)
        status = Scan();
    if (status == B_OK)
        status = Open(&fGif);
    fNext = 0;
    return status;
}

// Runs just before the next frame and not right after drawing, since the canvas must show the
// frame until then. There is nothing to undo before the first frame, or when the last one had no
// visible part.
void GIFFrames::DisposePrevious()
{
    if (fNext == 0 || fLastW == 0)
        return;
    if (fLastDisposal == kDisposeBackground)
        fCanvas.Clear(fLastX, fLastY, fLastW, fLastH);
    else if (fLastDisposal == kDisposePrevious)
        fCanvas.Restore(fLastX, fLastY, fLastW, fLastH, fUnder);
}

status_t GIFFrames::DrawFrame(const Control& control)
{
    const GifImageDesc& frame = fGif->Image;
    const ColorMapObject* map = frame.ColorMap != nullptr ? frame.ColorMap : fGif->SColorMap;
    if (map == nullptr || map->Colors == nullptr || frame.Width < 0 || frame.Height < 0)
        return B_ILLEGAL_DATA;
    uint32 pixels[256];
    memset(pixels, 0, sizeof(pixels));
    for (int i = 0; i < std::min(map->ColorCount, 256); i++) {
        const uint8 bgra[4] = {map->Colors[i].Blue, map->Colors[i].Green, map->Colors[i].Red, 255};
        memcpy(&pixels[i], bgra, 4);
    }
    // A pixel beyond the colour map is drawn as opaque black.
    for (int i = map->ColorCount; i < 256; i++)
        pixels[i] = 0xFF000000u;  // opaque black, little-endian BGRA

    fLastW = 0;
    bool visible = fCanvas.Clip(frame.Left, frame.Top, frame.Width, frame.Height, &fLastX, &fLastY, &fLastW, &fLastH);
    // A width of 0 is what tells DisposePrevious to leave the canvas alone.
    if (!visible)
        fLastW = 0;
    fLastDisposal = control.disposal;
    // Has to happen before the first pixel is drawn, because these are the pixels DisposePrevious
    // puts back.
    if (visible && control.disposal == kDisposePrevious)
        fCanvas.Save(fLastX, fLastY, fLastW, fLastH, &fUnder);

    fLine.assign(std::max(frame.Width, 1), 0);
    // Lines outside the canvas are decoded as well: giflib unpacks in sequence, and NextImage
    // needs the stream to stand behind the image data.
    for (int line = 0; line < frame.Height; line++) {
        if (DGifGetLine(fGif, fLine.data(), frame.Width) == GIF_ERROR)
            return B_ILLEGAL_DATA;
        uint32 y = frame.Interlace ? interlaced_row((uint32)line, (uint32)frame.Height) : (uint32)line;
        int64 canvasY = (int64)frame.Top + y;
        if (!visible || canvasY < fLastY || canvasY >= (int64)(fLastY + fLastH))
            continue;
        uint8* out = fCanvas.Row((uint32)canvasY) + (size_t)fLastX * 4;
        // Skips the indexes that lie left of the visible part, so that in[0] belongs to column
        // fLastX.
        const uint8* in = fLine.data() + (fLastX - frame.Left);
        for (uint32 x = 0; x < fLastW; x++) {
            // Skipping a transparent pixel leaves what earlier frames put there.
            if (in[x] != control.transparent)
                memcpy(out + (size_t)x * 4, &pixels[in[x]], 4);
        }
    }
    return B_OK;
}

status_t GIFFrames::ComposeNext()
{
    if (fGif == nullptr || fNext >= fFacts.count)
        return B_BAD_INDEX;
    // Uses the rectangle and disposal of the last frame, so it must precede DrawFrame, which
    // replaces them.
    DisposePrevious();
    Control control;
    status_t status = NextImage(fGif, &control);
    if (status == B_OK)
        status = DrawFrame(control);
    if (status != B_OK)
        return status;
    fDisposal = frame_disposal_of(control.disposal);
    fBlend = B_FRAME_BLEND_OVER;
    // Advanced only after success, so a frame that fails is not counted as composed.
    fNext++;
    return B_OK;
}
