// The image window's animations: once the first frame has loaded, a player
// composites the later frames on a thread of its own and a ticker says when each is
// due. The window copies the frame shown into its own bitmap, so that Save As, the
// add-ons, clips and the display all work on the frame on screen as on a still.
#include "MyWindow.h"

#include <cstring>

#include "AnimationPlayer.h"
#include "AnimationTicker.h"
#include "Bitmap.h"
#include "BitmapView.h"
#include "File.h"
#include "FrameDecoder.h"
#include "Frames.h"
#include "Message.h"
#include "MessageCodes.h"
#include "MessageQueue.h"
#include "Messenger.h"
#include "ScaledDrawing.h"
#include "TranslatorRosterAccess.h"

namespace {

const AnimationClock& WindowClock()
{
    static SystemAnimationClock clock;
    return clock;
}

// A translator may have kept its decoder for later frames; a still needs none.
void EndFrameSession(const BMessage& extension)
{
    int64 token = 0;
    void* end = nullptr;
    if (extension.FindInt64(B_TRANSLATOR_EXT_FRAME_SESSION, &token) == B_OK
        && extension.FindPointer(B_TRANSLATOR_EXT_FRAME_SESSION_END, &end) == B_OK && end != nullptr && token != 0)
        reinterpret_cast<frame_session_end_func>(end)(token);
}

bool IsPlayableSpace(color_space space)
{
    return space == B_RGB32 || space == B_RGBA32;
}

}  // namespace

void MyWindow::StartAnimation(const BMessage& extension)
{
    AnimationInfo info = AnimationInfo::FromExtension(extension);
    // Frames are played undithered; a picture read as palette indices stays still.
    if (!info.IsAnimated() || orgBitmap == nullptr || ditheredBitmap != nullptr
        || !IsPlayableSpace(orgBitmap->ColorSpace())) {
        EndFrameSession(extension);
        return;
    }
    frameFacts.count = info.count;
    frameFacts.duration = 0;
    for (int32 i = 0; i < info.count; i++)
        frameFacts.duration += info.ShownDuration(i);

    BBitmap* first = new BBitmap(orgBitmap->Bounds(), orgBitmap->ColorSpace());
    memcpy(first->Bits(), orgBitmap->Bits(), orgBitmap->BitsLength());
    std::string path = picturePath;
    auto decoder = std::make_unique<TranslatorFrameDecoder>(
        GetDefaultTranslatorRoster(), pictureTranslator,
        [path]() { return std::unique_ptr<BPositionIO>(new BFile(path.c_str(), B_READ_ONLY)); }, &extension);
    BMessenger self(this);
    auto tick = [self]() { self.SendMessage(MSG_ANIMATION_TICK); };
    animation = std::make_unique<AnimationPlayer>(std::move(decoder), info, first, WindowClock(), tick);
    animationTicker = std::make_unique<AnimationTicker>(*animation, WindowClock(), tick);
}

void MyWindow::StopAnimation()
{
    animationTicker.reset();
    animation.reset();
    frameFacts = FrameFacts();
}

void MyWindow::AnimationTick()
{
    if (animation == nullptr)
        return;
    // One tick stands for all that are queued.
    BMessageQueue* queue = MessageQueue();
    while (BMessage* queued = queue->FindMessage(MSG_ANIMATION_TICK, 0)) {
        queue->RemoveMessage(queued);
        delete queued;
    }
    if (animation->Advance())
        ShowAnimationFrame();
    animationTicker->Wake();
}

void MyWindow::StepFrame(int32 direction)
{
    if (animation == nullptr || !animation->Paused() || loading || saving)
        return;
    if (animation->Step(direction))
        ShowAnimationFrame();
    animationTicker->Wake();
}

void MyWindow::ShowAnimationFrame()
{
    BBitmap* frame = animation->Shown();
    if (frame == nullptr || orgBitmap == nullptr || frame->BitsLength() != orgBitmap->BitsLength())
        return;
    memcpy(orgBitmap->Bits(), frame->Bits(), orgBitmap->BitsLength());
    kit::NoteBitmapRowsChanged(orgBitmap, 0, orgBitmap->Bounds().IntegerHeight());
    if (bitmapView != nullptr)
        bitmapView->Invalidate();
}
