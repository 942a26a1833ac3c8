/*
 * Adds type-ahead and the parent shortcut to a plain list, and keeps the shared columns in step
 * with its width. A row number and a model index mean the same thing here, so the result of
 * FindPrefix is selected directly; the model and the rows must therefore be changed together.
 */
#include "FileListView.h"

#include "DirectoryModel.h"
#include "FileItem.h"
#include "Message.h"
#include "Window.h"

namespace kit {

namespace {

const bigtime_t kTypeAheadPause = 1000000;

}  // namespace

FileListView::FileListView(BRect frame, const DirectoryModel* model, FileColumns* columns, list_view_type type)
    : BListView(frame, "files", type, B_FOLLOW_ALL_SIDES, B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE),
      fModel(model),
      fColumns(columns),
      fHeader(nullptr),
      fLastTyped(0)
{
    // A BRect's width is one less than its pixels: a frame from 0 to 499 has width 499 and is laid
    // out as 500.
    fColumns->Layout(frame.Width() + 1);
}

void FileListView::FrameResized(float width, float height)
{
    // The columns are laid out first, so that the rows and the header are both drawn with the new
    // positions.
    fColumns->Layout(width + 1);
    BListView::FrameResized(width, height);
    if (fHeader)
        fHeader->Invalidate();
}

void FileListView::KeyDown(const char* bytes, int32 numBytes)
{
    BMessage* current = Window() ? Window()->CurrentMessage() : nullptr;
    uint32 held = current ? (uint32)current->FindInt32("modifiers") : 0;
    if (numBytes > 0 && bytes[0] == B_UP_ARROW && (held & B_COMMAND_KEY)) {
        Window()->PostMessage(kParentRequested);
        return;
    }
    // The cast to unsigned lets the bytes of UTF-8 letters, 0x80 and above, count as printable;
    // space and control keys go to the plain list.
    bool printable = numBytes > 0 && (unsigned char)bytes[0] > 0x20 && bytes[0] != B_DELETE;
    if (!printable || (held & B_COMMAND_KEY)) {
        BListView::KeyDown(bytes, numBytes);
        return;
    }
    bigtime_t now = system_time();
    // system_time counts microseconds, so a pause of more than one second starts a new prefix.
    if (now - fLastTyped > kTypeAheadPause)
        fTyped.clear();
    fLastTyped = now;
    fTyped.append(bytes, numBytes);
    int32 start = CurrentSelection(0) < 0 ? 0 : CurrentSelection(0);
    // When a prefix is being continued, the selected row may still match and is tried first. A
    // fresh one starts after it, so that typing the same letter again after a pause moves on.
    int32 found = fModel->FindPrefix(fTyped, fTyped.size() > (size_t)numBytes ? start : start + 1);
    if (found < 0)
        found = fModel->FindPrefix(fTyped, start);
    if (found >= 0) {
        Select(found);
        ScrollToSelection();
    }
}

}  // namespace kit
