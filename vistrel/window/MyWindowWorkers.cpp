// The image window's four workers: load, save, manipulate and convert. Each runs on
// a thread of its own, started from the window's thread with its busy flag set, and
// clears the flag when it is done; nobody waits for it.
#include "MyWindow.h"

#include <cstdio>
#include <string>

#include "Alert.h"
#include "AnimationPlayer.h"
#include "Bitmap.h"
#include "BitmapView.h"
#include "File.h"
#include "ImageManip.h"
#include "Invoker.h"
#include "Frames.h"
#include "Message.h"
#include "MessageCodes.h"
#include "MyApplication.h"
#include "OS.h"
#include "ProgressiveBitmapStream.h"
#include "SafeSaveFile.h"
#include "Screen.h"
#include "TextCut.h"
#include "TranslationDefs.h"
#include "TranslatorRosterAccess.h"
#include "ValidUTF8.h"

namespace {

const char* const kSavingTitle = "Saving\xE2\x80\xA6";

// The texts of titles built from a name: at most 80 bytes.
const size_t kTitleSize = 81;

// Shown by a worker, which is no window's thread: the alert is told whose it is.
void ShowWarning(BWindow* owner, const char* text, bool waitForIt)
{
    BAlert* alert = new BAlert("", text, "OK", nullptr, nullptr, B_WIDTH_AS_USUAL, B_WARNING_ALERT);
    alert->SetParentWindow(owner);
    if (waitForIt)
        alert->Go();
    else
        alert->Go(nullptr);
}

// The frame shown stays while a worker reads or changes it.
std::unique_ptr<AnimationPlayer::Hold> HoldOf(AnimationPlayer* player)
{
    return player != nullptr ? std::make_unique<AnimationPlayer::Hold>(*player) : nullptr;
}

std::string Formatted(const char* format, const char* text)
{
    int length = snprintf(nullptr, 0, format, text);
    std::string result(length > 0 ? size_t(length) : 0, '\0');
    snprintf(&result[0], result.size() + 1, format, text);
    return result;
}

}  // namespace

void MyWindow::StartWorker(WorkerEntry entry, const char* name, std::atomic<bool>& busyFlag)
{
    // Set before the thread exists: a quick worker could otherwise clear the flag first, and
    // setting it afterwards would leave the window busy for good.
    busyFlag = true;
    thread_id thread = spawn_thread(entry, name, B_NORMAL_PRIORITY, this);
    // No worker will run to clear the flag, so it is cleared here.
    if (thread < 0) {
        busyFlag = false;
        return;
    }
    resume_thread(thread);
}

int32 MyWindow::LoadBitmap_entry(void* window)
{
    static_cast<MyWindow*>(window)->LoadBitmap();
    return 0;
}

int32 MyWindow::SaveBitmap_entry(void* window)
{
    static_cast<MyWindow*>(window)->SaveBitmap();
    return 0;
}

int32 MyWindow::ImageManip_entry(void* window)
{
    static_cast<MyWindow*>(window)->ImageManip();
    return 0;
}

int32 MyWindow::ImageConvert_entry(void* window)
{
    static_cast<MyWindow*>(window)->ImageConvert();
    return 0;
}

void MyWindow::SetTitleLocked(const char* title)
{
    Lock();
    SetTitle(title);
    Unlock();
}

// #pragma mark - load

void MyWindow::IdentifyPicture()
{
    translator_info info;
    if (GetDefaultTranslatorRoster()->Identify(pictureFile, nullptr, &info, 0, nullptr, 0) == B_OK) {
        Lock();
        pictureTranslator = info;
        CopyTextCut(formatName, sizeof(formatName), info.name);
        Unlock();
    }
    pictureFile->Seek(0, SEEK_SET);
}

void MyWindow::LoadBitmap()
{
    if (pictureFile != nullptr)
        IdentifyPicture();

    bool screenIs8Bit = BScreen().ColorSpace() == B_CMAP8;
    MyApplication* app = MyApplication::Instance();
    BMessage* ioExtension = new BMessage(MSG_IO_EXTENSION);
    if (app != nullptr && app->askFor8Bit)
        ioExtension->AddInt32(B_TRANSLATOR_EXT_BITMAP_COLOR_SPACE, B_CMAP8);
    // The first frame of an animation, in a session its player takes over.
    ioExtension->AddInt32(B_TRANSLATOR_EXT_FRAME, 0);
    ioExtension->AddInt64(B_TRANSLATOR_EXT_FRAME_SESSION, 0);
    bool dither = screenIs8Bit && !(app != nullptr && app->noDithering);

    BInvoker* created = new BInvoker(new BMessage(MSG_BITMAP_CREATED), this);
    BInvoker* update = new BInvoker(new BMessage(MSG_UPDATE_RECT), this);
    ProgressiveBitmapStream* stream = new ProgressiveBitmapStream(created, update, dither, true);
    Lock();
    loadStream = stream;
    Unlock();

    if (pictureFile != nullptr) {
        GetDefaultTranslatorRoster()->Translate(pictureFile, nullptr, ioExtension, stream, B_TRANSLATOR_BITMAP, 0,
                                                nullptr);
    }
    bool failed = stream->Bitmap() == nullptr;
    // The window took the bitmaps over with 'bmcr', which may still be queued.
    stream->SetDispose(false, false);

    // Cleared under the lock, so that a close request never stops a stream that is
    // being deleted.
    Lock();
    loadStream = nullptr;
    if (bitmapView != nullptr)
        bitmapView->FinishArriving();
    SetTitle(pictureName);
    std::string alertText = Formatted("Vistrel could not load bitmap from '%s'.", pictureName);
    // A neighbour reached by browsing that yields nothing is passed over quietly.
    bool browsed = replacingPicture;
    Unlock();
    delete stream;

    BMessenger self(this);
    BMessage ended(MSG_LOAD_ENDED);
    ended.AddBool("failed", failed);
    ended.AddMessage("extension", ioExtension);
    delete ioExtension;
    // From here on the window may close at any time.
    loading = false;
    self.SendMessage(&ended);
    if (failed && !browsed) {
        ShowWarning(this, alertText.c_str(), true);
        self.SendMessage(B_QUIT_REQUESTED);
    }
}

// #pragma mark - save

void MyWindow::SaveBitmap()
{
    Lock();
    SetTitle(kSavingTitle);
    BPoint barCorner = Frame().LeftTop() + BPoint(30, 30);
    ProgressiveBitmapStream* stream = saveStream;
    SafeSaveFile* file = saveFile;
    std::unique_ptr<AnimationPlayer::Hold> hold = HoldOf(animation.get());
    Unlock();

    char barTitle[kTitleSize];
    CopyTextCut(barTitle, sizeof(barTitle),
                Formatted("Saving as '%s'\xE2\x80\xA6", valid_utf8(saveName).c_str()).c_str());
    stream->DisplayProgressBar(barCorner, barTitle, this);

    BMessage ioExtension;
    ioExtension.AddString(B_TRANSLATOR_EXT_COMMENT, saveName);
    status_t status = GetDefaultTranslatorRoster()->Translate(outputTranslator, stream, &ioExtension, file, outputType);
    if (status == B_OK)
        status = file->Commit();
    else
        file->Abandon();
    if (status != B_OK && !stream->ErrorsForced())
        ShowWarning(this, "Error while saving bitmap.", false);

    Lock();
    saveStream = nullptr;
    saveFile = nullptr;
    Unlock();
    delete stream;
    delete file;

    SetTitleLocked(pictureName);
    hold.reset();
    saving = false;
}

// #pragma mark - add-ons

void MyWindow::ImageManip()
{
    std::unique_ptr<AnimationPlayer::Hold> hold = HoldOf(animation.get());
    BitmapAccessor* accessor = Image_CreateBBitmapAccessor(RealBitmap(), nullptr);
    if (accessor == nullptr) {
        hold.reset();
        loading = false;
        return;
    }
    accessor->SetOwnsBitmap(false);
    BInvoker updateInvoker(new BMessage(MSG_UPDATE_RECT), this);
    accessor->SetUpdateInvoker(0, &updateInvoker);

    Image_Manipulate(addonId, accessor, nullptr, false);

    Lock();
    if (orgBitmap != nullptr && ditheredBitmap != nullptr)
        CreateDitheredBitmap();
    if (bitmapView != nullptr)
        bitmapView->Invalidate();
    Unlock();

    delete accessor;
    hold.reset();
    loading = false;
}

void MyWindow::ImageConvert()
{
    std::unique_ptr<AnimationPlayer::Hold> hold = HoldOf(animation.get());
    const char* addonName = nullptr;
    Image_GetAddonInfo(addonId, &addonName, nullptr, nullptr, nullptr);

    BitmapAccessor* source = Image_CreateBBitmapAccessor(RealBitmap(), nullptr);
    BitmapAccessor* result = Image_CreateBBitmapAccessor(nullptr, nullptr);
    if (source == nullptr || result == nullptr) {
        delete source;
        delete result;
        hold.reset();
        saving = false;
        return;
    }
    source->SetOwnsBitmap(false);
    result->SetOwnsBitmap(false);

    Image_Convert(addonId, source, result, nullptr, false);

    if (BBitmap* converted = result->GetBitmap()) {
        char title[kTitleSize];
        CopyTextCut(title, sizeof(title),
                    Formatted("Converted with %s", addonName != nullptr ? addonName : "").c_str());
        new MyWindow(converted, title);
    }
    delete result;
    delete source;
    hold.reset();
    saving = false;
}
