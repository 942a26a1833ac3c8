/*
 * Runs one picture window on its own message loop: the handlers here start loading, saving and
 * add-on jobs on worker threads and take up their results. A window for a file begins hidden and
 * empty, posts itself MSG_LOAD_NOW, and gets its view when MSG_BITMAP_CREATED brings the bitmap;
 * MSG_UPDATE_RECT then reports the parts as they are written. Save As goes from BeginSaveAs
 * through FormatSelected and ShowSavePanel to SaveRequested, which starts the writing. While the
 * loading or saving flag is set, new saves, add-ons and closing are refused.
 */
#include "MyWindow.h"

#include <cstring>

#include "Alert.h"
#include "AnimationPlayer.h"
#include "AnimationTicker.h"
#include "AppFileInfo.h"
#include "Application.h"
#include "Bitmap.h"
#include "BitmapView.h"
#include "Directory.h"
#include "Entry.h"
#include "File.h"
#include "FilePanel.h"
#include "FolderList.h"
#include "Invoker.h"
#include "KeyBindings.h"
#include "Message.h"
#include "MessageCodes.h"
#include "MessageQueue.h"
#include "MyApplication.h"
#include "OutputFormatWindow.h"
#include "Preloader.h"
#include "Path.h"
#include "ProgressiveBitmapStream.h"
#include "SafeSaveFile.h"
#include "ScaledDrawing.h"
#include "Screen.h"
#include "TextCut.h"
#include "TranslatorRosterAccess.h"
#include "ValidUTF8.h"

std::atomic<int32> MyWindow::WindowCount(0);

namespace {

const char* const kLoadingTitle = "Loading\xE2\x80\xA6";

// How long a closing window waits for its Select Format window to go, which may be
// reading the picture it is about to free.
const bigtime_t kFormatWindowQuitTimeout = 10000000;

// An empty rectangle, as a message without "rect" carries.
BRect FindRectOrEmpty(const BMessage* message)
{
    BRect rect(0, 0, -1, -1);
    message->FindRect("rect", &rect);
    return rect;
}

bool IsEmptyRect(BRect rect)
{
    // The edges are inclusive, so (0, 0, 0, 0) is one pixel and not empty, while (0, 0, -1, -1)
    // is. Written as a negation so that a NaN edge, for which the comparisons are false, also
    // counts as empty.
    return !(rect.right >= rect.left && rect.bottom >= rect.top);
}

// The smallest rectangle holding both; an empty one adds nothing.
BRect UnionOf(BRect a, BRect b)
{
    // Without these two tests the empty (0, 0, -1, -1) would drag the origin in: joined with (10,
    // 10, 20, 20) it would give (0, 0, 20, 20).
    if (IsEmptyRect(a))
        return b;
    if (IsEmptyRect(b))
        return a;
    return a | b;
}

}  // namespace

// #pragma mark - construction

MyWindow::MyWindow(const entry_ref* ref, const BMessage* playlistRefs, int32 index)
    : BWindow(BRect(0, 0, 0, 0), kLoadingTitle, B_DOCUMENT_WINDOW, 0, B_CURRENT_WORKSPACE)
{
    // Comes first, because it resets the fields that the lines below fill in.
    InitMyWindow();
    pictureFile = new BFile(ref, B_READ_ONLY);
    BPath path(ref);
    if (path.Path() != nullptr)
        picturePath = path.Path();
    if (playlistRefs != nullptr) {
        playlist = new BMessage(*playlistRefs);
        playlistIndex = index;
    }
    // A name that is not UTF-8 is shown with its stray bytes replaced.
    CopyTextCut(pictureName, sizeof(pictureName), valid_utf8(ref->name != nullptr ? ref->name : "").c_str());
    // Starts the message loop while the window is still hidden, so that the load request below is
    // handled without the window being shown.
    Run();
    PostMessage(MSG_LOAD_NOW);
}

MyWindow::MyWindow(BBitmap* bitmap, const char* title)
    : BWindow(BRect(0, 0, 0, 0), title, B_DOCUMENT_WINDOW, 0, B_CURRENT_WORKSPACE)
{
    InitMyWindow();
    strcpy(pictureName, "Clip");
    BBitmap* shown = bitmap;
    // A B_CMAP8 bitmap is the picture itself, so it takes the dithered slot and orgBitmap stays
    // null. Any other depth goes to orgBitmap, and a dithered copy is made only for an 8-bit
    // screen.
    if (bitmap->ColorSpace() == B_CMAP8) {
        ditheredBitmap = bitmap;
    } else {
        orgBitmap = bitmap;
        MyApplication* app = MyApplication::Instance();
        // Without an application object dithering counts as wanted.
        bool ditheringWanted = app == nullptr || !app->noDithering;
        if (ditheringWanted && BScreen().ColorSpace() == B_CMAP8) {
            CreateDitheredBitmap();
            if (ditheredBitmap != nullptr)
                shown = ditheredBitmap;
        }
    }
    CreateBitmapView(shown);
}

void MyWindow::InitMyWindow()
{
    pictureFile = nullptr;
    ditheredBitmap = nullptr;
    orgBitmap = nullptr;
    bitmapView = nullptr;
    pictureName[0] = '\0';
    strcpy(formatName, "Raw bitmap");
    loadStream = nullptr;
    saveStream = nullptr;
    saveFile = nullptr;
    saveName[0] = '\0';
    formatWindow = nullptr;
    formatSelectInvoker = nullptr;
    formatCancelInvoker = nullptr;
    savePanel = nullptr;
    saving = false;
    loading = false;
    outputType = 0;
    outputTranslator = 0;
    addonId = 0;
    openedFitted = false;
    fittingOnOpening = false;
    zoomBeforeFullScreen = 0;
    folderList = nullptr;
    playlist = nullptr;
    playlistIndex = -1;
    replacingPicture = false;
    browseDirection = 1;
    failedSteps = 0;

    // Adding and reading in one atomic step gives windows made at the same moment on different
    // threads different places. The first window gets 0. The count goes down again in
    // QuitRequested, not in the destructor.
    cascadeIndex = WindowCount.fetch_add(1);
    AddImageWindowShortcuts(this);
}

// The cascade: a diagonal that starts again at (80, 26) after n windows. A screen
// less than 25 pixels high still has room for one window. Placed when the window is
// about to be shown, so that making it never waits for the display to open.
void MyWindow::MoveToCascade()
{
    // A frame 767 high gives 767 / 25 = 30 places: index 1 lands at (105, 51), and index 30 is
    // back at (80, 26).
    int32 n = int32(BScreen().Frame().Height() / 25);
    // The modulo below would divide by zero otherwise.
    if (n < 1)
        n = 1;
    float offset = 25 * (cascadeIndex % n);
    MoveTo(offset + 80, offset + 26);
}

MyWindow::~MyWindow()
{
    // The views go with the window after this; none draws from here on.
    StopAnimation();
    preloader.reset();
    // Deleting null does nothing, so this also holds for members never made and for those
    // CloseFormatWindow has given up. formatWindow is missing from the list because this window
    // does not own it.
    delete ditheredBitmap;
    delete orgBitmap;
    delete saveStream;
    delete saveFile;
    delete pictureFile;
    delete savePanel;
    delete formatSelectInvoker;
    delete formatCancelInvoker;
    delete folderList;
    delete playlist;
}

// #pragma mark - messages

void MyWindow::MessageReceived(BMessage* message)
{
    switch (message->what) {
        case MSG_LOAD_NOW:
            StartWorker(LoadBitmap_entry, "LoadBitmap", loading);
            break;
        case MSG_BITMAP_CREATED:
            BitmapCreated(message);
            break;
        case MSG_UPDATE_RECT:
            DrawChangedRects(message);
            break;
        case B_SIMPLE_DATA:
            HandDroppedRefs(message);
            break;
        case MSG_PICTURE_INFO:
            ShowInfo();
            break;
        case MSG_SHOW_OPEN_PANEL:
        case B_ABOUT_REQUESTED:
        case MSG_TOGGLE_ASK_8BIT:
        case MSG_TOGGLE_NO_DITHER:
            ForwardToApplication(message);
            break;
        case MSG_SAVE_IMAGE:
            if (!loading && !saving)
                BeginSaveAs();
            break;
        case MSG_OUTPUT_FORMAT_SELECTED:
            FormatSelected(message);
            break;
        case MSG_OUTPUT_FORMAT_CANCELLED:
            // The Select Format window goes by itself after its answer; forgetting it here lets
            // the next Save As open a new one.
            formatWindow = nullptr;
            formatWindowMessenger = BMessenger();
            break;
        case MSG_SAVE_REQUESTED:
            SaveRequested(message);
            break;
        case MSG_TOGGLE_FULL_SCREEN:
            ToggleFullScreen();
            break;
        case MSG_NEXT_PICTURE:
            StepPicture(1);
            break;
        case MSG_PREVIOUS_PICTURE:
            StepPicture(-1);
            break;
        case MSG_LOAD_ENDED:
            LoadEnded(message);
            break;
        case MSG_START_LISTING:
            StartListing();
            break;
        case MSG_ANIMATION_TICK:
            AnimationTick();
            break;
        case MSG_TOGGLE_ANIMATION:
            // The player and its ticker are made and dropped together, so testing one is enough
            // for both.
            if (animation != nullptr) {
                animation->TogglePause();
                animationTicker->Wake();
            }
            break;
        case MSG_NEXT_FRAME:
            StepFrame(1);
            break;
        case MSG_PREVIOUS_FRAME:
            StepFrame(-1);
            break;
        case MSG_MOVE_TO_TRASH:
            AskToTrash();
            break;
        case MSG_TRASH_ANSWERED:
            TrashAnswered(message);
            break;
        case MSG_TAKE_CLIP:
            TakeBitmapClip(FindRectOrEmpty(message));
            break;
        case MSG_MANIPULATE_IMAGE:
        case MSG_CONVERT_IMAGE:
            if (!loading && !saving)
                StartAddon(message);
            break;
        default:
            BWindow::MessageReceived(message);
    }
}

void MyWindow::ForwardToApplication(BMessage* message)
{
    // Only the code is passed on; fields in the message are dropped.
    be_app->PostMessage(message->what);
}

void MyWindow::HandDroppedRefs(BMessage* message)
{
    if (!message->HasRef("refs"))
        return;
    // Dropped files are turned into the message for opened files and left to the application, so a
    // drop does not replace the picture of this window.
    BMessage refs(*message);
    refs.what = B_REFS_RECEIVED;
    be_app->PostMessage(&refs);
}

void MyWindow::BitmapCreated(BMessage* message)
{
    BBitmap* bitmap = nullptr;
    // The message carries a bare pointer, and the window owns the bitmap from here on.
    if (message->FindPointer("bitmap", (void**)&bitmap) != B_OK || bitmap == nullptr)
        return;
    if (orgBitmap != nullptr || ditheredBitmap != nullptr) {
        // The view draws from a bitmap it does not own, so it is moved to the new one before the
        // old pair is freed.
        if (bitmapView != nullptr)
            bitmapView->ChangeBitmap(bitmap);
        delete orgBitmap;
        delete ditheredBitmap;
        orgBitmap = nullptr;
        ditheredBitmap = nullptr;
    }
    if (bitmap->ColorSpace() == B_CMAP8) {
        ditheredBitmap = bitmap;
        BBitmap* original = nullptr;
        // A dithered picture may come with its original. Without one orgBitmap stays null and
        // RealBitmap falls back to the dithered bitmap.
        if (message->FindPointer("org_bitmap", (void**)&original) == B_OK)
            orgBitmap = original;
    } else {
        orgBitmap = bitmap;
    }
    // Set only by OpenInPlace and ShowPreloaded, which are reached after CanSwitchPicture has
    // found a view; hence no null test on bitmapView in this block.
    if (replacingPicture) {
        replacingPicture = false;
        RefitToNewPicture();
        // A picture from ShowPreloaded is already complete and has no load stream, so there are no
        // parts to wait for.
        if (loadStream != nullptr) {
            bitmapView->StartArriving();
            bitmapView->Arrived(TakeQueuedUpdates(BRect(0, 0, -1, -1)));
        }
    }
    if (bitmapView == nullptr) {
        CreateBitmapView(bitmap);
        // Still loading: the picture is drawn as its parts are reported. Those
        // reported already go into the window's first paint.
        if (loadStream != nullptr) {
            bitmapView->StartArriving();
            bitmapView->Arrived(TakeQueuedUpdates(BRect(0, 0, -1, -1)));
        }
    }
}

// The union of `changed` and every 'uprc' waiting in the queue, which is emptied of them.
BRect MyWindow::TakeQueuedUpdates(BRect changed)
{
    BMessageQueue* queue = MessageQueue();
    // Index 0 each time, since removing a match moves the next one up. A removed message belongs
    // to the caller and is deleted here. With (0, 0, 99, 9) at hand and (0, 10, 99, 19) queued the
    // result is (0, 0, 99, 19), drawn once instead of twice.
    while (BMessage* queued = queue->FindMessage(MSG_UPDATE_RECT, 0)) {
        changed = UnionOf(changed, FindRectOrEmpty(queued));
        queue->RemoveMessage(queued);
        delete queued;
    }
    return changed;
}

void MyWindow::DrawChangedRects(BMessage* message)
{
    // The message being handled has already left the queue, so its own rectangle is where the
    // union starts.
    BRect changed = TakeQueuedUpdates(FindRectOrEmpty(message));
    if (bitmapView == nullptr || IsEmptyRect(changed))
        return;
    Lock();
    // The kit's reductions of a zoomed-out picture follow the rows written.
    for (BBitmap* picture : {orgBitmap, ditheredBitmap}) {
        if (picture != nullptr)
            kit::NoteBitmapRowsChanged(picture, int32(changed.top), int32(changed.bottom));
    }
    bitmapView->Arrived(changed);
    bitmapView->DrawPicturePart(changed);
    Unlock();
}

void MyWindow::StartAddon(BMessage* message)
{
    // Kept in a field because a worker's entry function is given nothing but the window.
    addonId = message->FindInt32("addon_id");
    // A manipulation runs under the loading flag and a conversion under the saving flag. Either
    // one holds off saving, browsing, stepping frames and closing until the job is over.
    if (message->what == MSG_MANIPULATE_IMAGE)
        StartWorker(ImageManip_entry, "ImageManip", loading);
    else
        StartWorker(ImageConvert_entry, "ImageConvert", saving);
}

// #pragma mark - Save As

void MyWindow::BeginSaveAs()
{
    if (formatWindow != nullptr) {
        // The bare pointer may outlive the window it names. Locking through the messenger fails
        // once that window has gone, so the pointer is used only while it is good.
        if (formatWindowMessenger.LockTarget()) {
            formatWindow->Activate();
            formatWindow->Unlock();
        }
        return;
    }
    BBitmap* picture = RealBitmap();
    if (picture == nullptr)
        return;
    Lock();
    // Made anew for each Save As, so that the stream reads the bitmap the window has now.
    delete saveStream;
    saveStream = new ProgressiveBitmapStream(picture);
    Unlock();
    delete formatSelectInvoker;
    delete formatCancelInvoker;
    formatSelectInvoker = new BInvoker(new BMessage(MSG_OUTPUT_FORMAT_SELECTED), this);
    formatCancelInvoker = new BInvoker(new BMessage(MSG_OUTPUT_FORMAT_CANCELLED), this);
    formatWindow = new OutputFormatWindow(saveStream, formatSelectInvoker, formatCancelInvoker, nullptr);
    formatWindowMessenger = BMessenger(formatWindow);
}

void MyWindow::FormatSelected(BMessage* message)
{
    formatWindow = nullptr;
    formatWindowMessenger = BMessenger();
    outputTranslator = message->FindInt32("translator");
    outputType = (uint32)message->FindInt32("type");

    const translation_format* formats = nullptr;
    int32 count = 0;
    BTranslatorRoster* roster = GetDefaultTranslatorRoster();
    // The chosen format is known only by its type code; the translator's list of formats gives the
    // MIME type that SaveRequested puts on the file. The first match ends the search.
    if (roster != nullptr && roster->GetOutputFormats(outputTranslator, &formats, &count) == B_OK) {
        for (int32 i = 0; i < count; i++) {
            if (formats[i].type == outputType) {
                saveMimeType.SetTo(formats[i].MIME);
                break;
            }
        }
    }
    ShowSavePanel();
}

void MyWindow::ShowSavePanel()
{
    // Made at the first save and shown again for later ones.
    if (savePanel == nullptr) {
        BMessenger target(this);
        BMessage saveRequested(MSG_SAVE_REQUESTED);  // the panel keeps a copy
        savePanel = new BFilePanel(B_SAVE_PANEL, &target, nullptr, 0, false, &saveRequested, nullptr, false, true);
    }
    savePanel->Show();
}

void MyWindow::SaveRequested(BMessage* message)
{
    // A save under way still writes through the stream and the file.
    if (saving || loading || RealBitmap() == nullptr)
        return;
    // The stream may have gone since the format was chosen: ForgetSaveStream drops it when the
    // window moves to another picture.
    if (saveStream == nullptr) {
        Lock();
        saveStream = new ProgressiveBitmapStream(RealBitmap());
        Unlock();
    }
    entry_ref folderRef;
    const char* name = nullptr;
    if (message->FindRef("directory", &folderRef) != B_OK || message->FindString("name", &name) != B_OK)
        return;
    CopyTextCut(saveName, sizeof(saveName), name);
    // No worker can be using the old file, as a running save has been turned away above.
    delete saveFile;
    saveFile = new SafeSaveFile;
    if (saveFile->CreateIn(&folderRef, saveName) != B_OK) {
        // The user pressed Save: a file that cannot be made is a failed save.
        (new BAlert("", "Error while saving bitmap.", "OK", nullptr, nullptr, B_WIDTH_AS_USUAL, B_WARNING_ALERT))
            ->Go(nullptr);
        return;
    }
    if (saveMimeType.Type() != nullptr) {
        BAppFileInfo fileInfo(saveFile);
        fileInfo.SetType(saveMimeType.Type());
    }
    StartWorker(SaveBitmap_entry, "SaveBitmap", saving);
}

// #pragma mark - closing and screens

bool MyWindow::QuitRequested()
{
    // The request is refused while a worker still uses the window's fields. Forcing errors on its
    // stream makes the job end early instead of running to completion.
    if (loading) {
        if (loadStream != nullptr)
            loadStream->ForceErrors();
        return false;
    }
    if (saving) {
        if (saveStream != nullptr)
            saveStream->ForceErrors();
        return false;
    }
    CloseFormatWindow();
    // Counted down before the message is posted, so that the application finds the lower number
    // when it handles it.
    WindowCount--;
    be_app->PostMessage(MSG_WINDOW_CLOSED);
    return true;
}

void MyWindow::CloseFormatWindow()
{
    if (formatWindow == nullptr)
        return;
    // Waiting for the answer: the Select Format window reads the save stream and the
    // picture, which go with this window.
    BMessage request(B_QUIT_REQUESTED);
    BMessage reply;
    // Blocks this window's thread for up to ten seconds waiting for the reply.
    status_t status = formatWindowMessenger.SendMessage(&request, &reply, B_INFINITE_TIMEOUT, kFormatWindowQuitTimeout);
    bool agreed = false;
    // A window that no longer exists counts as released even without a reply. One that still
    // exists must have answered in time with a true "result"; a refusal, a timeout or a reply
    // without that field means it may still be reading.
    bool released =
        !formatWindowMessenger.IsValid() || (status == B_OK && reply.FindBool("result", &agreed) == B_OK && agreed);
    // With the pointers null, the deletes in the destructor and in ForgetSaveStream pass these
    // objects by.
    if (!released) {
        // Still in use: leave the pictures and the stream to it rather than free them.
        orgBitmap = nullptr;
        ditheredBitmap = nullptr;
        saveStream = nullptr;
        formatSelectInvoker = nullptr;
        formatCancelInvoker = nullptr;
    }
    formatWindow = nullptr;
    formatWindowMessenger = BMessenger();
}

void MyWindow::ScreenChanged(BRect /*screenFrame*/, color_space mode)
{
    // The dithered copy is made at the first change to an 8-bit screen and reused after that. On a
    // deeper screen a picture that exists only in B_CMAP8 has no original to go back to and keeps
    // its bitmap.
    if (mode == B_CMAP8) {
        if (ditheredBitmap == nullptr)
            CreateDitheredBitmap();
        if (ditheredBitmap != nullptr)
            ShowBitmap(ditheredBitmap);
    } else if (orgBitmap != nullptr) {
        ShowBitmap(orgBitmap);
    }
    ResizeToFit();
}

void MyWindow::WindowPlaced()
{
    ResizeToFit();
    if (openedFitted)
        FitOnOpening();
}

void MyWindow::WorkspacesChanged(uint32 /*oldWorkspaces*/, uint32 /*newWorkspaces*/)
{
    // Workspaces can differ in size and depth, so a switch is treated like a change of screen
    // mode.
    BScreen screen(this);
    ScreenChanged(screen.Frame(), screen.ColorSpace());
}

void MyWindow::ShowBitmap(BBitmap* bitmap)
{
    // A window still waiting for its first bitmap has no view to switch.
    if (bitmapView != nullptr)
        bitmapView->ChangeBitmap(bitmap);
}
