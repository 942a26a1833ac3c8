// BBitmapStream: a bitmap seen as a bitmap stream (TranslatorFormats.h).
//
// Made over a bitmap, it serves that bitmap's header and pixels to a translator
// that writes a picture file from it. Made without one, it takes what a translator
// writes: once the 32-byte header is complete and valid it makes a new bitmap of
// those bounds (moved to the origin), colour space and row length, and stores
// every later pixel byte straight into it. DetachBitmap hands the bitmap over;
// otherwise the stream deletes a bitmap it made (never one it was given).
// While a large new bitmap fills, helper threads have the system map its pages
// ahead of the writes; they are stopped before the bitmap is handed over or deleted.
// Not locked: one thread uses a stream at a time.
#pragma once

#include <memory>

#include "DataIO.h"
#include "TranslatorFormats.h"

class BBitmap;

class PagePrefaulter;

class BBitmapStream : public BPositionIO {
public:
    explicit BBitmapStream(BBitmap* bitmap = nullptr);
    virtual ~BBitmapStream();

    virtual ssize_t ReadAt(off_t position, void* buffer, size_t size);
    virtual ssize_t WriteAt(off_t position, const void* buffer, size_t size);
    virtual off_t Seek(off_t position, uint32 mode);
    virtual off_t Position() const;
    virtual status_t SetSize(off_t size);
    virtual status_t GetSize(off_t* size) const;
    off_t Size() const;

    // B_OK and the bitmap, which the caller then owns; B_ERROR without one.
    status_t DetachBitmap(BBitmap** outBitmap);

private:
    status_t AcceptHeader();
    void StorePixels(off_t offset, const void* bytes, size_t size);

    TranslatorBitmap fHeader;        // host order once accepted
    unsigned char fHeaderBytes[32];  // big-endian, as in the stream
    uint32 fHeaderMask;              // which header bytes have arrived
    BBitmap* fBitmap;
    bool fOwnsBitmap;
    bool fDetached;
    bool fRefused;
    off_t fPosition;
    off_t fSize;
    std::unique_ptr<PagePrefaulter> fPrefaulter;
};
