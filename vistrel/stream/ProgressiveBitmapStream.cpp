/*
 * Receives a translator bitmap written piece by piece and shows it as it grows, or serves an
 * existing bitmap as such a stream. When loading, WriteAt collects the header, AcceptHeader checks
 * it, makes the bitmaps and announces them, and TakePixels then stores each further piece directly
 * or sends it through the dither pipeline. Each stored or dithered piece is reported as a
 * rectangle, from the dither thread when there is a pipeline. The calls that hand out bitmaps
 * first wait for queued dithering, and once errorsForced is set reads and writes return B_ERROR.
 */
#include "ProgressiveBitmapStream.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "Bitmap.h"
#include "ByteOrder.h"
#include "Invoker.h"
#include "Message.h"
#include "MessageCodes.h"
#include "PagePrefaulter.h"

namespace {

// ReportUpdate cuts this to whole bytes, so 0.125 and the 0 of an unlisted space both count there
// as no usable pixel size.
float BytesPerPixelOf(uint32 space)
{
    switch (space) {
        case B_GRAY1:
            return 0.125f;
        case B_GRAY8:
        case B_CMAP8:
            return 1;
        case B_RGB16:
        case B_RGB15:
        case B_RGB16_BIG:
        case B_RGB15_BIG:
        case B_RGBA15:
        case B_RGBA15_BIG:
            return 2;
        case B_RGB32:
        case B_RGB32_BIG:
        case B_RGBA32:
        case B_RGBA32_BIG:
            return 4;
        default:
            return 0;
    }
}

// A bitmap with pixels, or nullptr.
BBitmap* NewBitmap(BRect bounds, uint32 space)
{
    BBitmap* bitmap = new (std::nothrow) BBitmap(bounds, color_space(space), false, false);
    if (bitmap != nullptr && (bitmap->InitCheck() != B_OK || bitmap->Bits() == nullptr)) {
        delete bitmap;
        bitmap = nullptr;
    }
    return bitmap;
}

// Copies pixel bytes to `offset` of the bitmap's buffer, never beyond its end.
void CopyIntoBitmap(BBitmap* bitmap, const uint8* data, uint64 offset, uint64 length)
{
    uint64 bitsLength = uint64(std::max<int32>(bitmap->BitsLength(), 0));
    // This test comes before the subtraction, which would wrap for an offset past the end. With
    // 1000 bytes in the buffer, 200 bytes at offset 900 are cut to 100.
    if (offset >= bitsLength)
        return;
    length = std::min(length, bitsLength - offset);
    memcpy(static_cast<uint8*>(bitmap->Bits()) + offset, data, length);
}

// The first `limit` bytes of `text` at most, not cutting a UTF-8 character in two.
size_t Utf8PrefixLength(const char* text, size_t limit)
{
    size_t length = strnlen(text, limit + 1);
    if (length <= limit)
        return length;
    length = limit;
    // Steps back while the first byte left out is a continuation byte. For the bytes 61 E2 82 AC
    // and a limit of 3, it passes AC and 82 and stops at E2, so only the first byte is kept.
    while (length > 0 && (uint8(text[length]) & 0xC0) == 0x80)
        length--;
    return length;
}

}  // namespace

// The stream owns both invokers and deletes them in its destructor. It also owns the bitmaps until
// OriginalBitmap or SetDispose says otherwise.
ProgressiveBitmapStream::ProgressiveBitmapStream(BInvoker* createdInvoker, BInvoker* updateInvoker, bool dither,
                                                 bool keepOrgBitmap)
    : forLoading(true),
      disposeBitmap(true),
      disposeOrgBitmap(true),
      header{0, BRect(0, 0, -1, -1), 0, B_NO_COLOR_SPACE, 0},
      bitmap(nullptr),
      createdInvoker(createdInvoker),
      updateInvoker(updateInvoker),
      dithering(dither),
      keepOrgBitmap(keepOrgBitmap)
{
}

// The bitmap stays the caller's and must outlive the stream's reads, since ReadAt copies straight
// from its buffer.
ProgressiveBitmapStream::ProgressiveBitmapStream(BBitmap* bitmap)
    : forLoading(false),
      disposeBitmap(false),
      disposeOrgBitmap(false),
      header{B_TRANSLATOR_BITMAP, bitmap->Bounds(), uint32(bitmap->BytesPerRow()), bitmap->ColorSpace(),
             uint32(std::max<int32>(bitmap->BitsLength(), 0))},
      bitmap(bitmap),
      createdInvoker(nullptr),
      updateInvoker(nullptr),
      dithering(false),
      keepOrgBitmap(false),
      barTotal(header.dataSize)
{
    // With a data size of 0 the stream ends right after the header, so ReadAt never reaches the
    // null pixel pointer.
    if (bitmap->Bits() == nullptr)
        header.dataSize = barTotal = 0;
    // Must run before the swaps below, because it reads the data size and colour space in host
    // order.
    SetExtras();
    swap_data(B_UINT32_TYPE, &header.magic, sizeof(header.magic), B_SWAP_HOST_TO_BENDIAN);
    swap_data(B_RECT_TYPE, &header.bounds, sizeof(header.bounds), B_SWAP_HOST_TO_BENDIAN);
    // Swaps rowBytes, colors and dataSize in one go, as they are three adjacent 32-bit fields.
    swap_data(B_UINT32_TYPE, &header.rowBytes, 3 * sizeof(uint32), B_SWAP_HOST_TO_BENDIAN);
}

ProgressiveBitmapStream::~ProgressiveBitmapStream()
{
    // Goes first: its destructor finishes the queued writes, and their steps still use the
    // bitmaps, the error row and the update invoker that are deleted below.
    ditherPipeline.reset();
    // The helper threads write into the bitmaps' buffers, so they have to be joined before the
    // bitmaps are deleted.
    bitmapPrefaulter.reset();
    orgBitmapPrefaulter.reset();
    delete createdInvoker;
    delete updateInvoker;
    delete errorRow;
    if (disposeBitmap)
        delete bitmap;
    if (disposeOrgBitmap)
        delete orgBitmap;
    if (barWindow != nullptr)
        barWindow->PostMessage(B_QUIT_REQUESTED);
}

ssize_t ProgressiveBitmapStream::Write(const void* buffer, size_t size)
{
    ssize_t result = WriteAt(position, buffer, size);
    // WriteAt leaves position alone. It advances here by what was taken, which may be less than
    // size, and not at all on failure.
    if (result > 0)
        position += result;
    return result;
}

ssize_t ProgressiveBitmapStream::WriteAt(off_t pos, const void* buffer, size_t size)
{
    if (!forLoading || pos < 0)
        return B_ERROR;
    // The error row then describes another part of the picture, so the next dithered segment must
    // not use the errors from above.
    if (pos != position)
        jumped = true;
    // A translator gives up at the first failure; a refused header stays refused.
    if (headerRefused)
        return B_ERROR;

    const uint8* bytes = static_cast<const uint8*>(buffer);
    uint64 headerPart = 0;
    if (uint64(pos) < kHeaderSize) {
        headerPart = std::min<uint64>(kHeaderSize - uint64(pos), size);
        if (headerPart > 0 && !TakeHeaderBytes(uint64(pos), bytes, headerPart))
            return B_ERROR;
    }
    uint64 pixelPart = size - headerPart;
    if (pixelPart > 0) {
        // Nothing of a write that begins at or past the end fits in the picture.
        if (bitmap == nullptr || (headerPart == 0 && pos >= streamSize))
            return B_ERROR;
        uint64 start = uint64(pos) + headerPart;
        // A write that crosses the end is cut, and the shorter count is returned: with 100 bytes
        // left, a write of 150 stores and returns 100. The subtraction cannot wrap, as start is
        // below streamSize or, after a header part, at most equal to it.
        pixelPart = std::min(pixelPart, uint64(streamSize) - start);
        if (pixelPart > 0)
            TakePixels(bytes + headerPart, start - kHeaderSize, pixelPart);
    }
    // Checked after the pixels are stored, so a Stop noticed by ReportProgress during this very
    // call already fails it, though its bytes are kept.
    if (errorsForced)
        return B_ERROR;
    return ssize_t(headerPart + pixelPart);
}

bool ProgressiveBitmapStream::TakeHeaderBytes(uint64 pos, const uint8* bytes, uint64 length)
{
    // Once the bitmap exists the header is final; a later write that touches the header area is
    // refused.
    if (bitmap != nullptr)
        return false;
    memcpy(reinterpret_cast<uint8*>(&header) + pos, bytes, length);
    // Bytes are counted as they come, so overlapping pieces count twice.
    bool wasComplete = headerBytes >= int32(kHeaderSize);
    headerBytes += int32(length);
    // Header pieces are simply accepted until the count reaches kHeaderSize; the piece that gets
    // it there also decides whether the header is valid.
    return wasComplete || headerBytes < int32(kHeaderSize) || AcceptHeader();
}

void ProgressiveBitmapStream::TakePixels(const uint8* data, uint64 offset, uint64 length)
{
    // With a pipeline the update is reported by DitherWrite once the pixels are dithered;
    // reporting it here would announce rows not yet drawn.
    if (ditherPipeline) {
        QueueDither(data, offset, length);
    } else {
        StorePixels(data, offset, length);
        ReportUpdate(offset, length);
    }
    if (showProgress)
        ReportProgress(length, header.dataSize);
}

bool ProgressiveBitmapStream::AcceptHeader()
{
    swap_data(B_UINT32_TYPE, &header.magic, sizeof(header.magic), B_SWAP_BENDIAN_TO_HOST);
    swap_data(B_RECT_TYPE, &header.bounds, sizeof(header.bounds), B_SWAP_BENDIAN_TO_HOST);
    swap_data(B_UINT32_TYPE, &header.rowBytes, 3 * sizeof(uint32), B_SWAP_BENDIAN_TO_HOST);
    if (!HeaderIsValid()) {
        headerRefused = true;
        return false;
    }
    // Only 32-bit pixels in this byte order can be dithered. This has to be settled before
    // MakeBitmaps and SetExtras, which both branch on it.
    if (header.colors != B_RGB32)
        dithering = false;
    // Rows and columns are counted from 0 from here on: bounds of (10, 10, 19, 14) become (0, 0,
    // 9, 4).
    header.bounds.OffsetTo(0, 0);
    // MakeBitmaps comes first because SetExtras reads the row length of the new bitmap. On failure
    // everything is deleted and set to nullptr, so the destructor does not delete it again.
    if (!MakeBitmaps() || !SetExtras()) {
        delete bitmap;
        delete orgBitmap;
        bitmap = orgBitmap = nullptr;
        delete errorRow;
        errorRow = nullptr;
        streamSize = 0;
        headerRefused = true;
        return false;
    }
    bitmapPrefaulter.reset(new (std::nothrow) PagePrefaulter(bitmap->Bits(), size_t(bitmap->BitsLength())));
    if (bitmapPrefaulter)
        bitmapPrefaulter->Start();
    if (orgBitmap != nullptr) {
        orgBitmapPrefaulter.reset(new (std::nothrow)
                                      PagePrefaulter(orgBitmap->Bits(), size_t(orgBitmap->BitsLength())));
        if (orgBitmapPrefaulter)
            orgBitmapPrefaulter->Start();
    }
    if (dithering) {
        // The step runs on another thread, so the bitmap and error row it uses are in place before
        // the pipeline exists.
        ditherPipeline = std::make_unique<DitherPipeline>(
            [this](const uint8* bytes, uint64 offset, uint64 length, bool jumpedBefore) {
                DitherWrite(bytes, offset, length, jumpedBefore);
            });
    }
    // Comes last, when nothing can fail any more, so the receiver never gets a pointer to a bitmap
    // that the failure path above deletes.
    AnnounceBitmap();
    return true;
}

bool ProgressiveBitmapStream::HeaderIsValid() const
{
    if (header.magic != B_TRANSLATOR_BITMAP)
        return false;
    const BRect& bounds = header.bounds;
    if (!std::isfinite(bounds.left) || !std::isfinite(bounds.top) || !std::isfinite(bounds.right)
        || !std::isfinite(bounds.bottom))
        return false;
    if (!(bounds.right >= bounds.left && bounds.bottom >= bounds.top))
        return false;
    // Width and height must stay countable in 32 bits.
    double width = double(bounds.right) - double(bounds.left) + 1;
    double height = double(bounds.bottom) - double(bounds.top) + 1;
    if (width > double(INT32_MAX) || height > double(INT32_MAX))
        return false;
    // Computed in double because a 32-bit product could wrap: 65536 rows of 65536 bytes would give
    // 0 and match a data size of 0.
    return double(header.dataSize) == height * double(header.rowBytes);
}

bool ProgressiveBitmapStream::MakeBitmaps()
{
    if (dithering) {
        bitmap = NewBitmap(header.bounds, B_CMAP8);
        if (keepOrgBitmap)
            orgBitmap = NewBitmap(header.bounds, header.colors);
        // When an undithered copy is wanted, failing to get it fails the whole load. A bitmap made
        // before the failure is left for AcceptHeader to delete.
        return bitmap != nullptr && (orgBitmap != nullptr || !keepOrgBitmap);
    }
    // No second bitmap is made here even if keepOrgBitmap is set, since this one already holds the
    // bytes as written.
    bitmap = NewBitmap(header.bounds, header.colors);
    return bitmap != nullptr;
}

bool ProgressiveBitmapStream::SetExtras()
{
    // Widened before adding, so a data size near the 32-bit limit does not wrap.
    streamSize = off_t(header.dataSize) + off_t(kHeaderSize);
    bytesPerPixel = BytesPerPixelOf(header.colors);
    if (!dithering)
        return true;
    // Only the first width pixels of a row are dithered, however long rowBytes is,
    // and never more than the output row holds.
    int64 width = int64(header.bounds.right - header.bounds.left) + 1;
    // For a width of 100 and an output row of 100 bytes, a rowBytes of 400 gives 100 columns, but
    // a rowBytes of 200 gives only 50.
    ditherColumns = std::min({width, int64(header.rowBytes / 4), int64(bitmap->BytesPerRow())});
    errorRow = new (std::nothrow) DitherErrorRow(ditherColumns);
    return errorRow != nullptr && errorRow->Entries() != nullptr;
}

void ProgressiveBitmapStream::AnnounceBitmap()
{
    if (createdInvoker == nullptr || createdInvoker->Message() == nullptr)
        return;
    BMessage message(*createdInvoker->Message());
    message.AddPointer("bitmap", bitmap);
    if (orgBitmap != nullptr)
        message.AddPointer("org_bitmap", orgBitmap);
    createdInvoker->Invoke(&message);
}

void ProgressiveBitmapStream::StorePixels(const uint8* data, uint64 offset, uint64 length)
{
    CopyIntoBitmap(bitmap, data, offset, length);
}

// The undithered copy keeps the written bytes, so the dither thread reads them from
// there, once the bytes it may still be reading are not about to be overwritten.
void ProgressiveBitmapStream::QueueDither(const uint8* data, uint64 offset, uint64 length)
{
    // Taken and cleared on the writing thread and passed along with the write, because the step
    // may run after later writes or seeks have set the flag again.
    bool jumpedBefore = jumped;
    jumped = false;
    if (orgBitmap == nullptr) {
        ditherPipeline->Copy(data, offset, length, jumpedBefore);
        return;
    }
    ditherPipeline->WaitBeforeOverwriting(offset, length);
    CopyIntoBitmap(orgBitmap, data, offset, length);
    // CopyIntoBitmap cuts at the end of the buffer, so bytes may be lent only if the whole write
    // fitted; otherwise the thread would read past the bitmap.
    if (offset + length <= uint64(std::max<int32>(orgBitmap->BitsLength(), 0)))
        ditherPipeline->Lend(static_cast<const uint8*>(orgBitmap->Bits()) + offset, offset, length, jumpedBefore);
    else
        ditherPipeline->Copy(data, offset, length, jumpedBefore);
}

// On the dither thread.
void ProgressiveBitmapStream::DitherWrite(const uint8* data, uint64 offset, uint64 length, bool jumpedBefore)
{
    // Kept until Dither has processed a segment, so a write too short to hold a pixel passes the
    // jump on to the next one.
    ditherJumped = ditherJumped || jumpedBefore;
    Dither(data, long(offset), long(length));
    ReportUpdate(offset, length);
}

void ProgressiveBitmapStream::DrainDithering() const
{
    if (ditherPipeline)
        ditherPipeline->Drain();
}

void ProgressiveBitmapStream::ReportUpdate(uint64 offset, uint64 length)
{
    if (updateInvoker == nullptr || updateInvoker->Message() == nullptr || header.rowBytes == 0)
        return;
    const uint64 rowBytes = header.rowBytes;
    uint64 firstRow = offset / rowBytes;
    uint64 firstCol = offset % rowBytes;
    // The length must be at least 1, which WriteAt ensures. With rows of 400 bytes, 300 bytes at
    // offset 600 start at byte 200 of row 1 and end in row 1 + 499 / 400 = 2, so both rows are
    // reported at full width.
    uint64 lastRow = firstRow + (firstCol + length - 1) / rowBytes;
    uint64 pixelBytes = uint64(bytesPerPixel);
    float left = 0;
    float right = std::trunc(header.bounds.right);
    // Spaces of less than a byte a pixel (or unknown ones) report the whole row.
    if (lastRow == firstRow && pixelBytes >= 1) {
        // In the same layout with 4-byte pixels, 100 bytes at offset 600 stay in row 1 and give
        // columns 50 to 299 / 4 = 74.
        left = float(firstCol / pixelBytes);
        right = float((firstCol + length - 1) / pixelBytes);
    }
    // A fresh copy for each report; adding to the invoker's own message would pile up rectangles
    // from one write to the next.
    BMessage message(*updateInvoker->Message());
    message.AddRect("rect", BRect(left, float(firstRow), right, float(lastRow)));
    updateInvoker->Invoke(&message);
}

void ProgressiveBitmapStream::ReportProgress(uint64 length, uint32 total)
{
    // The window appears only with the first pixel bytes, so a stream that fails in its header
    // never shows one.
    if (barWindow == nullptr) {
        BRect frame(barWhere.x, barWhere.y, barWhere.x + 250, barWhere.y + 82);
        barWindow = new BarWindow(frame, barTitle, float(total), barOwner);
    }
    BMessage update(MSG_UPDATE_BAR);
    update.AddFloat("delta", float(length));
    barWindow->PostMessage(&update);
    if (barWindow->StopPressed())
        errorsForced = true;
}

void ProgressiveBitmapStream::Dither(const unsigned char* data, long offset, long length)
{
    const uint64 rowBytes = header.rowBytes;
    const uint64 outputRowBytes = uint64(bitmap->BytesPerRow());
    if (rowBytes == 0 || outputRowBytes == 0)
        return;
    const uint64 outputRows = uint64(bitmap->BitsLength()) / outputRowBytes;
    uint8* output = static_cast<uint8*>(bitmap->Bits());
    uint64 row = uint64(offset) / rowBytes;
    uint64 inRow = uint64(offset) % rowBytes;
    int64 remaining = length;

    // A write that begins inside a pixel starts with the next one.
    if (inRow % 4 != 0) {
        // Starting at byte 6 of a row, 2 bytes are skipped to reach the pixel at byte 8. The
        // second bound keeps the skip inside the row when rowBytes is not a multiple of 4.
        uint64 skip = std::min(4 - inRow % 4, rowBytes - inRow);
        data += skip;
        remaining -= int64(skip);
        inRow += skip;
    }
    // Three bytes are enough for a pixel, as the fourth is not read.
    while (remaining > 2 && row < outputRows) {
        uint64 column = inRow / 4;
        int64 count = 0;
        // The added 1 counts a last pixel without its fourth byte: 7 bytes hold two pixels, 6 only
        // one. Columns past ditherColumns are row padding and give a count of 0.
        if (column < uint64(ditherColumns))
            count = std::min<int64>(ditherColumns - int64(column), (remaining + 1) / 4);
        DitherSegment(data, output + row * outputRowBytes + column, count, errorRow->At(int64(column)), palette,
                      ditherJumped);
        // Only the first segment after a jump ignores the row above; the following rows find the
        // errors this one has left.
        ditherJumped = false;
        // Moves on by the input's row length, padding included: from byte 200 of a 400-byte row, a
        // write of 300 spends 200 here and has 100 for the next row.
        uint64 toNextRow = rowBytes - inRow;
        if (uint64(remaining) <= toNextRow)
            break;
        data += toNextRow;
        remaining -= int64(toNextRow);
        row++;
        inRow = 0;
    }
}

// The bitmap that holds the pixel bytes exactly as they were written: the bitmap
// itself, or the undithered one beside a dithered bitmap (nullptr when none is kept).
BBitmap* ProgressiveBitmapStream::WrittenBitmap() const
{
    return dithering ? orgBitmap : bitmap;
}

// A loading stream gives back the pixel bytes written so far (a translator combines
// interlace passes in the bitmap's own rows this way); the header is not served.
ssize_t ProgressiveBitmapStream::ReadWrittenPixels(off_t pos, void* buffer, size_t size)
{
    // Needs no draining: the undithered bitmap is filled on the writing thread by QueueDither, and
    // the dither step only reads it. A dithering stream that keeps no such copy has nothing to
    // give back and fails.
    BBitmap* written = WrittenBitmap();
    if (written == nullptr || pos < off_t(kHeaderSize) || pos >= streamSize)
        return B_ERROR;
    uint64 offset = uint64(pos) - kHeaderSize;
    uint64 bitsLength = uint64(std::max<int32>(written->BitsLength(), 0));
    if (offset >= bitsLength)
        return B_ERROR;
    uint64 length = std::min<uint64>({size, uint64(streamSize - pos), bitsLength - offset});
    memcpy(buffer, static_cast<const uint8*>(written->Bits()) + offset, length);
    if (errorsForced)
        return B_ERROR;
    return ssize_t(length);
}

ssize_t ProgressiveBitmapStream::ReadAt(off_t pos, void* buffer, size_t size)
{
    if (forLoading)
        return ReadWrittenPixels(pos, buffer, size);
    if (bitmap == nullptr || pos < 0 || pos >= streamSize)
        return B_ERROR;
    // A read that crosses the end is shortened, while one that starts at the end gets B_ERROR, not
    // 0.
    uint64 length = std::min<uint64>(size, uint64(streamSize - pos));
    uint8* bytes = static_cast<uint8*>(buffer);
    uint64 headerPart = 0;
    if (uint64(pos) < kHeaderSize) {
        headerPart = std::min<uint64>(kHeaderSize - uint64(pos), length);
        // The stored header is already big-endian here, as the constructor swapped it, so its
        // bytes go out unchanged.
        memcpy(bytes, reinterpret_cast<const uint8*>(&header) + pos, headerPart);
    }
    uint64 pixelPart = length - headerPart;
    if (pixelPart > 0) {
        memcpy(bytes + headerPart, static_cast<const uint8*>(bitmap->Bits()) + (pos + headerPart - kHeaderSize),
               pixelPart);
        if (showProgress)
            ReportProgress(pixelPart, barTotal);
    }
    if (errorsForced)
        return B_ERROR;
    return ssize_t(length);
}

off_t ProgressiveBitmapStream::Seek(off_t pos, uint32 mode)
{
    off_t base;
    switch (mode) {
        case SEEK_SET:
            base = 0;
            break;
        case SEEK_CUR:
            base = position;
            break;
        case SEEK_END:
            base = streamSize;
            break;
        default:
            return B_ERROR;
    }
    off_t result;
    // Any position from 0 to streamSize inclusive is allowed. From position 500, a relative move
    // of -600 gives -100 and is refused, leaving position as it was.
    if (__builtin_add_overflow(base, pos, &result) || result < 0 || result > streamSize)
        return B_ERROR;
    // Seeking to the current position is no jump, so it does not interrupt the error diffusion.
    if (result != position)
        jumped = true;
    position = result;
    return result;
}

off_t ProgressiveBitmapStream::Position() const
{
    return position;
}

status_t ProgressiveBitmapStream::SetSize(off_t size)
{
    // Before the bitmap exists any size is accepted and ignored; afterwards only the size the
    // header implies is. The stream is never resized.
    if (bitmap == nullptr)
        return B_OK;
    return size == streamSize ? B_OK : B_ERROR;
}

status_t ProgressiveBitmapStream::GetSize(off_t* size) const
{
    if (size == nullptr)
        return B_BAD_VALUE;
    *size = streamSize;
    return B_OK;
}

// Waits until all writes so far are dithered. The stream still deletes the bitmap unless
// SetDispose says otherwise.
BBitmap* ProgressiveBitmapStream::Bitmap() const
{
    DrainDithering();
    return bitmap;
}

BBitmap* ProgressiveBitmapStream::OriginalBitmap()
{
    DrainDithering();
    // Unlike Bitmap, this call passes ownership: the caller must delete the result, which is
    // nullptr when no separate copy was kept.
    disposeOrgBitmap = false;
    return orgBitmap;
}

void ProgressiveBitmapStream::SetDispose(bool disposeBitmap, bool disposeOrgBitmap)
{
    DrainDithering();
    this->disposeBitmap = disposeBitmap;
    this->disposeOrgBitmap = disposeOrgBitmap;
}

// Only records the settings; ReportProgress makes the window, so calls after that no longer change
// its place, title or owner.
void ProgressiveBitmapStream::DisplayProgressBar(BPoint where, const char* title, BWindow* owner)
{
    showProgress = true;
    barWhere = where;
    barOwner = owner;
    if (title == nullptr)
        title = "";
    // One byte is reserved for the terminator. The title is copied, so the caller's string need
    // not outlive this call.
    size_t length = Utf8PrefixLength(title, sizeof(barTitle) - 1);
    memcpy(barTitle, title, length);
    barTitle[length] = '\0';
}

void ProgressiveBitmapStream::ForceErrors()
{
    errorsForced = true;
}

bool ProgressiveBitmapStream::ErrorsForced() const
{
    return errorsForced;
}
