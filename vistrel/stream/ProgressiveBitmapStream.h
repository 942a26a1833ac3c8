// ProgressiveBitmapStream: the positionable stream through which a picture passes
// between the program and a translator, in the Translation Kit's bitmap format: a
// 32-byte big-endian header ("bits", bounds, rowBytes, colour space, dataSize)
// followed by the rows of pixels.
//
// A loading stream is the output of a translation, written with WriteAt (and
// Write); ReadAt gives back only the pixel bytes written so far, never the header,
// and fails when a dithered bitmap keeps no undithered copy of them. It collects
// the header, checks it, makes the bitmap and announces it once through the
// bitmap-created invoker ("bitmap", and "org_bitmap" when it dithers and keeps the
// undithered pixels), then copies (or dithers to the screen palette) every later
// write straight into the bitmap and announces the changed rectangle ("rect")
// through the update invoker.
//
// A saving stream is the input of a translation: it serves a header made from an
// existing bitmap and then that bitmap's own pixels. Only ReadAt (and Read) works.
//
// Threads: every stream operation and the destructor run on the thread that
// translates (a window's load or save thread); the stream takes no lock. A dithering
// stream dithers on a thread of its own (DitherPipeline), write after write as they
// came, and announces each changed rectangle from there once it is dithered;
// Bitmap, OriginalBitmap, SetDispose and the destructor first wait until every
// write so far is dithered and announced. ForceErrors
// may come from another thread: it takes effect at the end of the read or write under
// way. Pixels are written while the window may be drawing them; every change is
// announced after it was written.
//
// Ownership: the stream owns both invokers. It deletes its bitmaps only while their
// dispose flags are set (a loading stream starts with both set, a saving stream with
// both clear); whoever takes the bitmaps from the bitmap-created message calls
// SetDispose(false, false). Until the stream is destroyed, helper threads may still
// be having the system map the pages of large bitmaps ahead of the writes, also
// after the bitmaps were handed over: a bitmap taken from the stream may be deleted
// only once the stream is gone. The progress window is not owned: the destructor posts it
// a quit request.
#pragma once

#include <atomic>
#include <memory>

#include "BarWindow.h"
#include "DataIO.h"
#include "Dither.h"
#include "DitherPipeline.h"
#include "GraphicsDefs.h"
#include "Point.h"
#include "Rect.h"
#include "TranslatorFormats.h"

class BBitmap;
class BInvoker;
class PagePrefaulter;

class ProgressiveBitmapStream : public BPositionIO {
public:
    // A loading stream. Takes ownership of both invokers (either may be nullptr). With
    // `dither`, a B_RGB32 picture is dithered into a B_CMAP8 bitmap against the
    // colour map current now; `keepOrgBitmap` also keeps its undithered pixels.
    ProgressiveBitmapStream(BInvoker* createdInvoker, BInvoker* updateInvoker, bool dither, bool keepOrgBitmap);
    // A saving stream over `bitmap`, which stays the caller's and must outlive it.
    explicit ProgressiveBitmapStream(BBitmap* bitmap);
    virtual ~ProgressiveBitmapStream();

    using BPositionIO::Read;
    virtual ssize_t Write(const void* buffer, size_t size);
    virtual ssize_t ReadAt(off_t pos, void* buffer, size_t size);
    virtual ssize_t WriteAt(off_t pos, const void* buffer, size_t size);
    virtual off_t Seek(off_t pos, uint32 mode);
    virtual off_t Position() const;
    virtual status_t SetSize(off_t size);
    // The stream's length, without moving the position.
    virtual status_t GetSize(off_t* size) const;

    // nullptr until a header has been accepted.
    BBitmap* Bitmap() const;
    // The undithered bitmap (or nullptr); the caller takes it over.
    BBitmap* OriginalBitmap();
    void SetDispose(bool disposeBitmap, bool disposeOrgBitmap);

    // Shows a progress window at `where`, titled with the first 80 bytes of
    // `title`, as soon as the first pixel bytes move; a dialog of `owner` (when not
    // nullptr), which must outlive the stream.
    void DisplayProgressBar(BPoint where, const char* title, BWindow* owner = nullptr);

    // From now on every ReadAt and WriteAt still does its work but fails.
    void ForceErrors();
    bool ErrorsForced() const;

private:
    static const size_t kHeaderSize = sizeof(TranslatorBitmap);

    bool TakeHeaderBytes(uint64 pos, const uint8* bytes, uint64 length);
    void TakePixels(const uint8* data, uint64 offset, uint64 length);
    bool AcceptHeader();
    bool HeaderIsValid() const;
    bool MakeBitmaps();
    bool SetExtras();
    void AnnounceBitmap();
    void StorePixels(const uint8* data, uint64 offset, uint64 length);
    void ReportUpdate(uint64 offset, uint64 length);
    void ReportProgress(uint64 length, uint32 total);
    void QueueDither(const uint8* data, uint64 offset, uint64 length);
    void DitherWrite(const uint8* data, uint64 offset, uint64 length, bool jumpedBefore);
    void Dither(const unsigned char* data, long offset, long length);
    void DrainDithering() const;
    BBitmap* WrittenBitmap() const;
    ssize_t ReadWrittenPixels(off_t pos, void* buffer, size_t size);

    bool forLoading;
    bool disposeBitmap;
    bool disposeOrgBitmap;
    TranslatorBitmap header;  // loading: host order once complete; saving: big-endian
    BBitmap* bitmap;
    BBitmap* orgBitmap = nullptr;
    bool showProgress = false;
    BInvoker* createdInvoker;
    BInvoker* updateInvoker;
    off_t position = 0;
    off_t streamSize = 0;
    float bytesPerPixel = 0;
    std::atomic<bool> errorsForced{false};
    bool dithering;
    bool keepOrgBitmap;
    BPoint barWhere{0, 0};
    char barTitle[81] = {};
    BarWindow* barWindow = nullptr;
    BWindow* barOwner = nullptr;
    bool jumped = false;        // the writer moved since the last write was queued for dithering
    bool ditherJumped = false;  // the dither thread's: a jump not yet dithered past
    DitherErrorRow* errorRow = nullptr;
    int64 ditherColumns = 0;  // pixels dithered in each row: the picture's width, at most rowBytes / 4
    DitherPalette palette{system_colors()};
    int32 headerBytes = 0;
    uint32 barTotal = 0;
    bool headerRefused = false;
    // Map the new bitmaps' pages ahead of the writes.
    std::unique_ptr<PagePrefaulter> bitmapPrefaulter;
    std::unique_ptr<PagePrefaulter> orgBitmapPrefaulter;
    std::unique_ptr<DitherPipeline> ditherPipeline;
};
