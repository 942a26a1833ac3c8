/*
 * Composes a single frame of an animated picture in memory and writes it out as a bitmap, keeping
 * the compositor afterwards so that a request for a later frame can carry on from there. The
 * request is read from the extension message, a compositor is taken from the kept list or started
 * on the source, frames are composed up to the one asked for, and the canvas is delivered. The
 * list and its token counter are shared by all threads under sSessionLock. A compositor leaves the
 * list while a call works with it, so two calls never compose on the same one.
 */
#include "FrameDelivery.h"

#include <algorithm>
#include <cstring>
#include <list>
#include <mutex>
#include <utility>

#include "DataIO.h"
#include "Message.h"
#include "TranslationDefs.h"

namespace translators {

FrameRequest frame_request(const BMessage* ioExtension)
{
    FrameRequest request;
    if (ioExtension == nullptr || ioExtension->FindInt32(B_TRANSLATOR_EXT_FRAME, &request.index) != B_OK)
        return request;
    request.asked = true;
    // The field's presence is what asks for a session; its value may be 0, which means there is
    // none yet and a token is to be handed out.
    request.keepSession = ioExtension->FindInt64(B_TRANSLATOR_EXT_FRAME_SESSION, &request.token) == B_OK;
    return request;
}

// Only checks and records the size; the pixels come with Realise. A refused size leaves the canvas
// as it was.
status_t FrameCanvas::Allocate(uint32 width, uint32 height, const PictureLimits& limits)
{
    status_t status = check_picture_size(width, height, B_RGBA32, limits);
    if (status != B_OK)
        return status;
    fWidth = width;
    fHeight = height;
    fPixels.clear();
    return B_OK;
}

void FrameCanvas::Realise()
{
    // Pixels already there stay, because a resumed session builds its next frame on them. New ones
    // start as transparent black.
    if (fPixels.empty())
        fPixels.assign((size_t)fWidth * fHeight * 4, 0);
}

// Cuts a frame's rectangle to the canvas. On a canvas 100 wide, left -10 and width 30 give x 0 and
// w 20. When nothing is left, the outputs are not written. The sums are made in 64 bits, so
// offsets and sizes of 32 bits cannot overflow them.
bool FrameCanvas::Clip(int64 left, int64 top, int64 width, int64 height, uint32* x, uint32* y, uint32* w,
                       uint32* h) const
{
    int64 x0 = std::max<int64>(left, 0), y0 = std::max<int64>(top, 0);
    int64 x1 = std::min<int64>(left + width, fWidth), y1 = std::min<int64>(top + height, fHeight);
    if (x0 >= x1 || y0 >= y1)
        return false;
    *x = (uint32)x0;
    *y = (uint32)y0;
    *w = (uint32)(x1 - x0);
    *h = (uint32)(y1 - y0);
    return true;
}

// The rectangle must lie within the canvas, as Clip leaves it, and the pixels must be realised: no
// bounds are checked here.
void FrameCanvas::Clear(uint32 x, uint32 y, uint32 w, uint32 h)
{
    for (uint32 row = y; row < y + h; row++)
        memset(Row(row) + (size_t)x * 4, 0, (size_t)w * 4);
}

void FrameCanvas::ClearAll()
{
    std::fill(fPixels.begin(), fPixels.end(), 0);
}

// Packs the rows without gaps, w * 4 bytes each, so Restore needs the same w and h to put them
// back in place.
void FrameCanvas::Save(uint32 x, uint32 y, uint32 w, uint32 h, std::vector<uint8>* saved) const
{
    saved->resize((size_t)w * h * 4);
    for (uint32 row = 0; row < h; row++)
        memcpy(saved->data() + (size_t)row * w * 4, fPixels.data() + (y + row) * RowBytes() + (size_t)x * 4,
               (size_t)w * 4);
}

void FrameCanvas::Restore(uint32 x, uint32 y, uint32 w, uint32 h, const std::vector<uint8>& saved)
{
    // A buffer too small for the rectangle, such as one never saved to, leaves the canvas
    // unchanged instead of being read past its end.
    if (saved.size() < (size_t)w * h * 4)
        return;
    for (uint32 row = 0; row < h; row++)
        memcpy(Row(y + row) + (size_t)x * 4, saved.data() + (size_t)row * w * 4, (size_t)w * 4);
}

status_t FrameCanvas::Deliver(BPositionIO* destination, const BMessage* ioExtension, const PictureLimits& limits) const
{
    // The writer is told about alpha before the first row, so the canvas is searched beforehand,
    // up to the first pixel that is not opaque.
    bool hasAlpha = false;
    for (size_t i = 3; i < fPixels.size() && !hasAlpha; i += 4)
        hasAlpha = fPixels[i] != 255;
    BitmapStreamWriter writer(destination, ioExtension);
    status_t status = writer.Prepare(fWidth, fHeight, hasAlpha, limits);
    if (status == B_OK)
        status = writer.Begin();
    const uint32 kBand = 64;
    for (uint32 y = 0; status == B_OK && y < fHeight; y += kBand) {
        // The last band may be shorter: 150 rows go out as 64, 64 and 22.
        uint32 rows = std::min(kBand, fHeight - y);
        status = writer.WriteRows(y, rows, fPixels.data() + y * RowBytes(), RowBytes(), RowLayout::kBGRA);
    }
    return status;
}

status_t read_whole_source(BPositionIO* source, const PictureLimits& limits, std::vector<uint8>* bytes)
{
    bytes->clear();
    uint8 chunk[64 * 1024];
    for (;;) {
        ssize_t got = source->Read(chunk, sizeof(chunk));
        if (got < 0)
            return (status_t)got;
        if (got == 0)
            return bytes->empty() ? (status_t)B_ILLEGAL_DATA : (status_t)B_OK;
        // Checked before the bytes are added, so the buffer never holds more than the limits
        // allow.
        if (check_buffer_size(bytes->size() + (size_t)got, limits) != B_OK)
            return B_NO_MEMORY;
        bytes->insert(bytes->end(), chunk, chunk + got);
    }
}

namespace {

struct KeptSession {
    int64 token;
    std::unique_ptr<FrameCompositor> compositor;
};

std::mutex sSessionLock;
std::list<KeptSession> sSessions;  // most recently used first
// The highest token handed out or taken back so far; the first new one is 1, which leaves 0 free
// to mean no session.
int64 sLastToken = 0;

void report_facts(BMessage* ioExtension, const FrameFacts& facts)
{
    // Adding to a BMessage appends to the values under that name, so those of an earlier call with
    // the same message are removed first.
    ioExtension->RemoveName(B_TRANSLATOR_EXT_FRAME_COUNT);
    ioExtension->RemoveName(B_TRANSLATOR_EXT_FRAME_LOOPS);
    ioExtension->RemoveName(B_TRANSLATOR_EXT_FRAME_DURATIONS);
    ioExtension->AddInt32(B_TRANSLATOR_EXT_FRAME_COUNT, facts.count);
    ioExtension->AddInt32(B_TRANSLATOR_EXT_FRAME_LOOPS, facts.loops);
    for (int64 duration : facts.durations)
        ioExtension->AddInt64(B_TRANSLATOR_EXT_FRAME_DURATIONS, duration);
}

void report_frame(BMessage* ioExtension, const FrameCompositor& compositor)
{
    ioExtension->RemoveName(B_TRANSLATOR_EXT_FRAME_DISPOSAL);
    ioExtension->RemoveName(B_TRANSLATOR_EXT_FRAME_BLEND);
    ioExtension->AddInt32(B_TRANSLATOR_EXT_FRAME_DISPOSAL, compositor.LastDisposal());
    ioExtension->AddInt32(B_TRANSLATOR_EXT_FRAME_BLEND, compositor.LastBlend());
}

void keep_and_report(BMessage* ioExtension, std::unique_ptr<FrameCompositor> compositor, int64 token)
{
    // The token may come back changed, so the one returned is reported, together with the function
    // that ends the session.
    token = keep_frame_session(std::move(compositor), token);
    ioExtension->RemoveName(B_TRANSLATOR_EXT_FRAME_SESSION);
    ioExtension->RemoveName(B_TRANSLATOR_EXT_FRAME_SESSION_END);
    ioExtension->AddInt64(B_TRANSLATOR_EXT_FRAME_SESSION, token);
    ioExtension->AddPointer(B_TRANSLATOR_EXT_FRAME_SESSION_END, (const void*)&end_frame_session);
}

// The compositor of the session asked for when it can reach `index`, else a new one
// started on the source.
status_t compositor_for(const FrameRequest& request, BPositionIO* source, const PictureLimits& limits,
                        const CompositorFactory& make, std::unique_ptr<FrameCompositor>* compositor)
{
    if (request.keepSession && request.token != 0) {
        *compositor = take_frame_session(request.token);
        // Compositors only go forward: one whose next frame is 5 can serve 5 or later, but for 4
        // it is dropped and a new one starts. A resumed compositor is not given this call's
        // source.
        if (*compositor != nullptr && (*compositor)->NextFrame() <= request.index)
            return B_OK;
    }
    *compositor = make();
    return (*compositor)->Start(source, limits);
}

}  // namespace

// Ownership passes to the caller. A second call with the same token meanwhile finds nothing and
// gets nullptr.
std::unique_ptr<FrameCompositor> take_frame_session(int64 token)
{
    std::lock_guard<std::mutex> lock(sSessionLock);
    for (auto it = sSessions.begin(); it != sSessions.end(); ++it) {
        if (it->token == token) {
            std::unique_ptr<FrameCompositor> compositor = std::move(it->compositor);
            sSessions.erase(it);
            return compositor;
        }
    }
    return nullptr;
}

int64 keep_frame_session(std::unique_ptr<FrameCompositor> compositor, int64 token)
{
    // Declared before the lock, so it is destroyed after the lock is released and other threads
    // need not wait while a compositor is freed.
    std::unique_ptr<FrameCompositor> dropped;
    std::lock_guard<std::mutex> lock(sSessionLock);
    // A token is in the list already when two calls worked with it at once; the later one gets a
    // new token.
    if (token == 0 || std::any_of(sSessions.begin(), sSessions.end(), [token](const KeptSession& kept) {
            return kept.token == token;
        }))
        token = ++sLastToken;
    else
        sLastToken = std::max(sLastToken, token);
    sSessions.push_front({token, std::move(compositor)});
    if (sSessions.size() > kMaxFrameSessions) {
        dropped = std::move(sSessions.back().compositor);
        sSessions.pop_back();
    }
    return token;
}

void end_frame_session(int64 token)
{
    // Destroyed on return, when the lock is no longer held; an unknown token does nothing.
    std::unique_ptr<FrameCompositor> ended = take_frame_session(token);
}

size_t frame_session_count()
{
    std::lock_guard<std::mutex> lock(sSessionLock);
    return sSessions.size();
}

status_t deliver_frame(BPositionIO* source, BPositionIO* destination, BMessage* ioExtension,
                       const PictureLimits& limits, const CompositorFactory& make)
{
    FrameRequest request = frame_request(ioExtension);
    if (request.index < 0)
        return B_BAD_INDEX;
    std::unique_ptr<FrameCompositor> compositor;
    status_t status = compositor_for(request, source, limits, make, &compositor);
    if (status != B_OK)
        return status;
    // Reported before the index is checked against the count, so a caller that asked too far still
    // learns how many frames there are.
    if (request.asked)
        report_facts(ioExtension, compositor->Facts());
    if (request.index >= compositor->Facts().count)
        return B_BAD_INDEX;
    compositor->RealiseCanvas();
    // Frames in between are composed too, since each may build on the canvas before it: from 2 to
    // index 4, that is 2, 3 and 4. ComposeNext has to advance NextFrame, or this would not end.
    while (status == B_OK && compositor->NextFrame() <= request.index)
        status = compositor->ComposeNext();
    if (status != B_OK)
        return status;
    if (request.asked)
        report_frame(ioExtension, *compositor);
    status = compositor->Canvas().Deliver(destination, ioExtension, limits);
    // Kept only after a successful delivery; on a failure the compositor goes with this call and
    // its session ends.
    if (status == B_OK && request.keepSession)
        keep_and_report(ioExtension, std::move(compositor), request.token);
    return status;
}

// Starts a compositor for its facts alone and composes nothing, so a session kept here still has
// its frames ahead of it. ioExtension must not be null.
status_t report_frame_facts(BPositionIO* source, BMessage* ioExtension, const PictureLimits& limits,
                            const CompositorFactory& make)
{
    FrameRequest request = frame_request(ioExtension);
    std::unique_ptr<FrameCompositor> compositor = make();
    status_t status = compositor->Start(source, limits);
    if (status != B_OK)
        return status;
    report_facts(ioExtension, compositor->Facts());
    report_frame(ioExtension, *compositor);
    if (request.keepSession)
        keep_and_report(ioExtension, std::move(compositor), request.token);
    return B_OK;
}

status_t decode_with_frames(BPositionIO* source, BPositionIO* destination, BMessage* ioExtension,
                            const PictureLimits& limits, const CompositorFactory& make,
                            const std::function<status_t()>& decodeFirst)
{
    FrameRequest request = frame_request(ioExtension);
    // A negative index goes this way as well and is refused there.
    if (request.asked && request.index != 0)
        return deliver_frame(source, destination, ioExtension, limits, make);
    // Decoding moves the position, and the compositor has to start reading where the decoder did.
    off_t start = source->Position();
    status_t status = decodeFirst();
    if (status == B_OK && request.asked && source->Seek(start, SEEK_SET) == start)
        report_frame_facts(source, ioExtension, limits, make);  // a still without them is one frame
    return status;
}

}  // namespace translators
