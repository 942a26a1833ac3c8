// The image window's browsing: the next and previous picture of its folder (or of
// the slideshow's playlist) shown in the same window, and moving the picture shown
// to the trash.
#include "MyWindow.h"

#include <algorithm>
#include <cstring>

#include "Alert.h"
#include "Application.h"
#include "Bitmap.h"
#include "BitmapView.h"
#include "Entry.h"
#include "File.h"
#include "FilePanel.h"
#include "FolderList.h"
#include "Invoker.h"
#include "Message.h"
#include "MessageCodes.h"
#include "MyApplication.h"
#include "Path.h"
#include "PictureTrash.h"
#include "Preloader.h"
#include "ProgressiveBitmapStream.h"
#include "TextCut.h"
#include "ValidUTF8.h"

namespace {

const char* const kLoadingTitle = "Loading\xE2\x80\xA6";

}  // namespace

bool MyWindow::CanSwitchPicture() const
{
    return pictureFile != nullptr && !picturePath.empty() && !loading && !saving && bitmapView != nullptr;
}

void MyWindow::StartListing()
{
    if (folderList == nullptr && playlist == nullptr && !picturePath.empty()) {
        folderList = new FolderList(picturePath);
        folderList->StartListing();
    }
}

bool MyWindow::StepInPlaylist(int32 direction, std::string* path)
{
    entry_ref ref;
    int32 index = playlistIndex + direction;
    if (index < 0 || playlist->FindRef("refs", index, &ref) != B_OK)
        return false;
    BPath entryPath(&ref);
    if (entryPath.Path() == nullptr)
        return false;
    playlistIndex = index;
    *path = entryPath.Path();
    BMessage shown(MSG_SLIDESHOW_SHOWN);
    shown.AddInt32("next", index + 1);
    be_app->PostMessage(&shown);
    return true;
}

void MyWindow::StepPicture(int32 direction)
{
    if (!CanSwitchPicture())
        return;
    browseDirection = direction;
    std::string path;
    bool stepped;
    if (playlist != nullptr) {
        stepped = StepInPlaylist(direction, &path);
    } else {
        StartListing();
        FolderList::Direction way = direction > 0 ? FolderList::kNext : FolderList::kPrevious;
        stepped = folderList->Step(way, true, &path);
    }
    if (stepped && path != picturePath)
        OpenInPlace(path);
}

// The Select Format window and the save stream read the picture that is about to
// go; a later Save As starts from the picture shown.
void MyWindow::ForgetSaveStream()
{
    CloseFormatWindow();
    if (savePanel != nullptr)
        savePanel->Hide();
    delete saveStream;
    saveStream = nullptr;
}

void MyWindow::OpenInPlace(const std::string& path)
{
    BEntry entry(path.c_str());
    entry_ref ref;
    if (entry.GetRef(&ref) != B_OK)
        return;
    ForgetSaveStream();
    StopAnimation();
    if (ShowPreloaded(path))
        return;
    // The decodes ahead are for neighbours of a picture no longer shown.
    if (preloader != nullptr)
        preloader->Want({});
    delete pictureFile;
    pictureFile = new BFile(&ref, B_READ_ONLY);
    picturePath = path;
    CopyTextCut(pictureName, sizeof(pictureName), valid_utf8(ref.name != nullptr ? ref.name : "").c_str());
    strcpy(formatName, "Raw bitmap");
    SetTitle(kLoadingTitle);
    replacingPicture = true;
    StartWorker(LoadBitmap_entry, "LoadBitmap", loading);
}

void MyWindow::LoadEnded(BMessage* message)
{
    bool failed = false;
    message->FindBool("failed", &failed);
    if (!failed) {
        failedSteps = 0;
        BMessage extension;
        if (message->FindMessage("extension", &extension) == B_OK)
            StartAnimation(extension);
        // The folder is read once the first picture is up, never before it.
        StartListing();
        PreloadNeighbours();
        return;
    }
    if (!replacingPicture)
        return;
    // The picture before stays up; the next one in the same direction is tried,
    // until every file of the folder has been.
    replacingPicture = false;
    int32 limit = folderList != nullptr ? folderList->CountFiles() : 1;
    if (++failedSteps <= std::max(limit, int32(1)))
        StepPicture(browseDirection);
    else
        failedSteps = 0;
}

// #pragma mark - trash

void MyWindow::AskToTrash()
{
    if (!CanSwitchPicture())
        return;
    BAlert* question = PictureTrash::MakeQuestion(pictureName);
    question->Go(new BInvoker(new BMessage(MSG_TRASH_ANSWERED), this));
}

void MyWindow::TrashAnswered(BMessage* message)
{
    int32 which = PictureTrash::kCancelButton;
    message->FindInt32("which", &which);
    if (which != PictureTrash::kMoveButton)
        return;
    if (!CanSwitchPicture())
        return;
    if (PictureTrash::Move(picturePath.c_str(), pictureName) != B_OK)
        return;
    std::string next;
    bool stepped;
    if (playlist != nullptr) {
        stepped = StepInPlaylist(1, &next);
    } else {
        StartListing();
        stepped = folderList->Step(FolderList::kNext, true, &next);
    }
    if (stepped && next != picturePath) {
        browseDirection = 1;
        OpenInPlace(next);
    } else {
        // Nothing else to show: the window goes with its picture.
        PostMessage(B_QUIT_REQUESTED);
    }
}

// #pragma mark - preloading

// The pictures a step would show next: the next one first, then the previous one.
std::vector<std::string> MyWindow::Neighbours()
{
    std::vector<std::string> neighbours;
    auto add = [&](const std::string& path) {
        if (!path.empty() && path != picturePath
            && std::find(neighbours.begin(), neighbours.end(), path) == neighbours.end())
            neighbours.push_back(path);
    };
    if (playlist != nullptr) {
        for (int32 direction : {1, -1}) {
            entry_ref ref;
            if (playlistIndex + direction >= 0 && playlist->FindRef("refs", playlistIndex + direction, &ref) == B_OK)
                add(BPath(&ref).Path() != nullptr ? BPath(&ref).Path() : "");
        }
        return neighbours;
    }
    if (folderList == nullptr)
        return neighbours;
    // A step there and back leaves the current picture where it was.
    for (FolderList::Direction way : {FolderList::kNext, FolderList::kPrevious}) {
        std::string path;
        if (folderList->Step(way, true, &path)) {
            add(path);
            folderList->SetCurrent(picturePath);
        }
    }
    return neighbours;
}

// Once the picture shown is complete and still, its neighbours are decoded ahead.
void MyWindow::PreloadNeighbours()
{
    if (animation != nullptr || ditheredBitmap != nullptr || picturePath.empty())
        return;
    MyApplication* app = MyApplication::Instance();
    if (app != nullptr && app->askFor8Bit)
        return;
    if (preloader == nullptr)
        preloader = std::make_unique<Preloader>();
    preloader->Want(Neighbours());
}

size_t MyWindow::CountPreloaded() const
{
    return preloader != nullptr ? preloader->CountReady() : 0;
}

// A neighbour decoded ahead replaces the picture at once, without a load.
bool MyWindow::ShowPreloaded(const std::string& path)
{
    if (preloader == nullptr)
        return false;
    translator_info translator;
    BBitmap* bitmap = preloader->Take(path, &translator);
    if (bitmap == nullptr)
        return false;
    BEntry entry(path.c_str());
    entry_ref ref;
    entry.GetRef(&ref);
    delete pictureFile;
    pictureFile = new BFile(&ref, B_READ_ONLY);
    picturePath = path;
    CopyTextCut(pictureName, sizeof(pictureName), valid_utf8(ref.name != nullptr ? ref.name : "").c_str());
    CopyTextCut(formatName, sizeof(formatName), translator.name);
    pictureTranslator = translator;
    replacingPicture = true;
    BMessage created(MSG_BITMAP_CREATED);
    created.AddPointer("bitmap", bitmap);
    BitmapCreated(&created);
    SetTitle(pictureName);
    PreloadNeighbours();
    return true;
}
