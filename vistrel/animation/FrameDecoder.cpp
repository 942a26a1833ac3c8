/*
 * Fetches single frames by running a translator into a bitmap stream that can be cut short. One
 * extension message lives as long as the decoder: it carries the requested frame number in and the
 * session token from one call to the next, and the destructor uses it to end the session.
 */
#include "FrameDecoder.h"

#include "Bitmap.h"
#include "BitmapStream.h"
#include "DataIO.h"
#include "Frames.h"
#include "TranslatorFormats.h"
#include "TranslatorRoster.h"

namespace {

// A bitmap stream that refuses further writes once the decode is cancelled, so the
// translator stops at its next row.
class CancellableBitmapStream : public BBitmapStream {
public:
    explicit CancellableBitmapStream(const std::atomic<bool>& cancelled) : fCancelled(cancelled) {}

    ssize_t WriteAt(off_t position, const void* buffer, size_t size) override
    {
        if (fCancelled.load(std::memory_order_relaxed))
            return B_CANCELED;
        return BBitmapStream::WriteAt(position, buffer, size);
    }

private:
    const std::atomic<bool>& fCancelled;
};

}  // namespace

TranslatorFrameDecoder::TranslatorFrameDecoder(BTranslatorRoster* roster, const translator_info& info,
                                               SourceOpener open, const BMessage* firstExtension)
    : fRoster(roster), fInfo(info), fOpen(std::move(open))
{
    if (firstExtension != nullptr)
        fExtension = *firstExtension;
    if (!fExtension.HasInt64(B_TRANSLATOR_EXT_FRAME_SESSION))
        fExtension.AddInt64(B_TRANSLATOR_EXT_FRAME_SESSION, 0);
}

TranslatorFrameDecoder::~TranslatorFrameDecoder()
{
    EndSession();
}

// Token 0 means no session. The destructor calls this before the members go, so the source is
// still open.
void TranslatorFrameDecoder::EndSession()
{
    int64 token = 0;
    void* end = nullptr;
    if (fExtension.FindInt64(B_TRANSLATOR_EXT_FRAME_SESSION, &token) == B_OK && token != 0
        && fExtension.FindPointer(B_TRANSLATOR_EXT_FRAME_SESSION_END, &end) == B_OK && end != nullptr)
        ((frame_session_end_func)end)(token);
}

status_t TranslatorFrameDecoder::Decode(int32 index, const std::atomic<bool>& cancelled, BBitmap** frame)
{
    *frame = nullptr;
    if (fSource == nullptr)
        fSource = fOpen();
    if (fSource == nullptr)
        return B_ERROR;
    // Adding alone would append a second value behind the old index, and a lookup would still find
    // the old one.
    fExtension.RemoveName(B_TRANSLATOR_EXT_FRAME);
    fExtension.AddInt32(B_TRANSLATOR_EXT_FRAME, index);
    CancellableBitmapStream destination(cancelled);
    status_t status = fRoster->Translate(fSource.get(), &fInfo, &fExtension, &destination, B_TRANSLATOR_BITMAP);
    // Cancelling outranks the translator's own status, which may be some write error or even
    // success; the undetached bitmap goes with the stream.
    if (cancelled.load())
        return B_CANCELED;
    if (status != B_OK)
        return status;
    return destination.DetachBitmap(frame);
}
