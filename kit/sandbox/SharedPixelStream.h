// SharedPixelStream: the bitmap stream a translator writes into inside the decoder
// process. Once the 32-byte header is complete and sound, it makes a memfd of the
// pixels' exact size, seals it against shrinking and growing, maps it and sends it
// to the viewer with the header; later pixel writes land in that memory, and the
// rows they touched are reported: at once when nothing was sent for a millisecond,
// else gathered into one run until then (or until a write does not continue it), so
// that a fast decoder sends a message a millisecond, not one a row. Rows written in
// the last millisecond before a crash are in the memory but not reported.
// Helper threads have a large memfd's pages mapped ahead of the writes, as for a
// bitmap in process. ReadAt gives back what was written.
// Used by the one thread that translates.
#pragma once

#include <memory>

#include "DataIO.h"
#include "TranslatorFormats.h"

class PagePrefaulter;

class SharedPixelStream : public BPositionIO {
public:
    SharedPixelStream(int channel, int32 frame);
    virtual ~SharedPixelStream();

    virtual ssize_t ReadAt(off_t position, void* buffer, size_t size);
    virtual ssize_t WriteAt(off_t position, const void* buffer, size_t size);
    virtual off_t Seek(off_t position, uint32 mode);
    virtual off_t Position() const;
    virtual status_t GetSize(off_t* size) const;

    // Sends the rows not yet reported.
    void Flush();
    bool HasPixels() const { return fBits != nullptr; }

private:
    status_t AcceptHeader();
    void NoteRows(uint64 offset, size_t size);

    int fChannel;
    int32 fFrame;
    unsigned char fHeaderBytes[32] = {};
    uint32 fHeaderMask = 0;
    TranslatorBitmap fHeader = {};
    unsigned char* fBits = nullptr;
    uint64 fLength = 0;
    bool fRefused = false;
    off_t fPosition = 0;
    int64 fPendingFirst = -1;  // the run of rows not yet reported
    int64 fPendingEnd = -1;
    bigtime_t fLastSent = 0;
    std::unique_ptr<PagePrefaulter> fPrefaulter;
};
