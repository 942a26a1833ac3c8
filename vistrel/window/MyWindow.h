// MyWindow: the window of one picture. It is made for a file, which it then loads
// itself on a worker thread, or for a bitmap that already exists (a clip of another
// window, a converter's result), which it takes over.
//
// The bitmap pair: orgBitmap is the picture at its own depth (nullptr when the picture
// only exists in B_CMAP8); ditheredBitmap is the B_CMAP8 picture, dithered from
// orgBitmap for an 8-bit screen or the picture itself when it came in B_CMAP8.
// RealBitmap is what every operation on the picture works on; only the display uses
// the dithered one. The window owns both bitmaps; its BitmapView never does.
//
// Threads: the handlers run on the window's thread. Four kinds of worker thread
// (load, save, manipulate, convert) work on the window's fields while it keeps
// drawing; the busy flags keep a second job from starting and the window from
// closing under a running job. A worker takes the window's lock whenever it touches
// the window, its views or the streams that a close request may stop. No lock guards
// the pixels: every change is announced ('uprc') after it was written and drawn then.
//
// WindowCount counts the image windows that exist and have not agreed to close; it
// is changed from several threads (windows are also made by window and worker
// threads) and read by the application's quit rule.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "GraphicsDefs.h"
#include "Messenger.h"
#include "Mime.h"
#include "PictureFacts.h"
#include "Rect.h"
#include "TranslationDefs.h"
#include "Window.h"

class BBitmap;
class BFile;
class BFilePanel;
class BInvoker;
class BPositionIO;
class AnimationPlayer;
class AnimationTicker;
class BitmapView;
class Preloader;
class FolderList;
class ProgressiveBitmapStream;
class SafeSaveFile;
struct entry_ref;

class MyWindow : public BWindow {
public:
    // A window for a file: hidden, titled "Loading…", until the picture's header has
    // come and the view is made; a file that yields no bitmap never shows it.
    // A slideshow's window is given its playlist (a copy of its "refs") and the
    // index of `ref` in it: it then browses the playlist instead of the folder.
    explicit MyWindow(const entry_ref* ref, const BMessage* playlist = nullptr, int32 playlistIndex = -1);
    // A window for `bitmap`, which it takes over; shown at once, named "Clip".
    MyWindow(BBitmap* bitmap, const char* title);
    virtual ~MyWindow();

    virtual void MessageReceived(BMessage* message);
    virtual bool QuitRequested();
    virtual void WorkspacesChanged(uint32 oldWorkspaces, uint32 newWorkspaces);
    virtual void ScreenChanged(BRect screenFrame, color_space mode);
    // The window manager framed and placed the window: fit it again, frame included.
    virtual void WindowPlaced();

    // The view's zoom changed: the size limits follow the zoomed picture and its
    // bars, but never cut the window as it is now.
    void ZoomChanged();

    // The undithered bitmap when there is one, else the dithered one.
    BBitmap* RealBitmap() const;
    static int32 GetBitsPerPixel(color_space space);

    // Read-only views of the window's state, for whoever shows or checks it. Use
    // them with the window locked.
    BBitmap* OrgBitmap() const { return orgBitmap; }
    BBitmap* DitheredBitmap() const { return ditheredBitmap; }
    BitmapView* View() const { return bitmapView; }
    const char* PictureName() const { return pictureName; }
    const char* FormatName() const { return formatName; }
    bool IsLoading() const { return loading; }
    bool IsSaving() const { return saving; }
    // The file of the picture shown; empty for a Clip or converted window.
    const std::string& PicturePath() const { return picturePath; }
    // The folder's pictures, once the window browses them; nullptr in a Clip,
    // converted or slideshow window.
    FolderList* Folder() const { return folderList; }
    // How many neighbours are decoded ahead now.
    size_t CountPreloaded() const;

    static std::atomic<int32> WindowCount;

private:
    void InitMyWindow();
    void MoveToCascade();

    // Fitting, information and clips.
    void CreateBitmapView(BBitmap* bitmap);
    void ResizeToFit();
    void UpdateSizeLimits();
    void FitOnOpening();
    void ToggleFullScreen();
    void PlaceViewForFullScreen(bool fullScreen);
    void ShowInfo();
    void TakeBitmapClip(BRect rect);
    void CreateDitheredBitmap();

    // Message handling.
    void BitmapCreated(BMessage* message);
    void DrawChangedRects(BMessage* message);
    BRect TakeQueuedUpdates(BRect changed);
    void ForwardToApplication(BMessage* message);
    void HandDroppedRefs(BMessage* message);
    void BeginSaveAs();
    void FormatSelected(BMessage* message);
    void ShowSavePanel();
    void SaveRequested(BMessage* message);
    void StartAddon(BMessage* message);
    void CloseFormatWindow();
    void ShowBitmap(BBitmap* bitmap);

    // Browsing: another picture in the same window.
    void StepPicture(int32 direction);
    bool StepInPlaylist(int32 direction, std::string* path);
    void OpenInPlace(const std::string& path);
    bool CanSwitchPicture() const;
    void ForgetSaveStream();
    void RefitToNewPicture();
    void LoadEnded(BMessage* message);
    void StartListing();
    void AskToTrash();
    void TrashAnswered(BMessage* message);
    void PreloadNeighbours();
    std::vector<std::string> Neighbours();
    bool ShowPreloaded(const std::string& path);

    // Animations: played by a player whose frames are copied into orgBitmap, so
    // that everything else works on the frame shown.
    void StartAnimation(const BMessage& extension);
    void StopAnimation();
    void AnimationTick();
    void StepFrame(int32 direction);
    void ShowAnimationFrame();

    // Workers.
    typedef int32 (*WorkerEntry)(void* window);
    void StartWorker(WorkerEntry entry, const char* name, std::atomic<bool>& busyFlag);
    static int32 LoadBitmap_entry(void* window);
    static int32 SaveBitmap_entry(void* window);
    static int32 ImageManip_entry(void* window);
    static int32 ImageConvert_entry(void* window);
    void LoadBitmap();
    void SaveBitmap();
    void ImageManip();
    void ImageConvert();
    void IdentifyPicture();
    void SetTitleLocked(const char* title);

    BFile* pictureFile;       // owned, opened read-only; only for windows made from a file
    BBitmap* ditheredBitmap;  // owned
    BBitmap* orgBitmap;       // owned
    BitmapView* bitmapView;   // a child of the scroll view, which the window owns
    char pictureName[81];
    char formatName[251];
    ProgressiveBitmapStream* loadStream;  // the load worker's; set and cleared under the lock
    ProgressiveBitmapStream* saveStream;  // owned; set and cleared under the lock
    SafeSaveFile* saveFile;               // owned; replaces an existing file only once complete
    char saveName[256];
    BMimeType saveMimeType;
    BWindow* formatWindow;             // the open Select Format window, not owned
    BMessenger formatWindowMessenger;  // reaches it safely, even once it has gone
    BInvoker* formatSelectInvoker;     // owned; handed to the Select Format window
    BInvoker* formatCancelInvoker;     // owned; handed to the Select Format window
    BFilePanel* savePanel;             // owned
    std::atomic<bool> saving;
    std::atomic<bool> loading;
    int32 cascadeIndex;  // the window's place in the cascade, taken when it was made
    uint32 outputType;
    int32 outputTranslator;
    int32 addonId;
    // Opened fitted (the remembered default) and not zoomed by the user since: a
    // window manager's frame fits it again.
    bool openedFitted;
    bool fittingOnOpening;
    int32 zoomBeforeFullScreen;
    std::string picturePath;
    FolderList* folderList;  // owned; made at the first listing
    BMessage* playlist;      // owned; the slideshow's "refs", or nullptr
    int32 playlistIndex;     // the entry shown
    // The picture now loading replaces one that was shown: refit once it comes, and
    // step on past it in browseDirection when it yields nothing.
    bool replacingPicture;
    int32 browseDirection;
    int32 failedSteps;
    translator_info pictureTranslator;  // the translator that read the picture shown
    std::unique_ptr<AnimationPlayer> animation;
    std::unique_ptr<AnimationTicker> animationTicker;  // goes before the player
    FrameFacts frameFacts;
    std::unique_ptr<Preloader> preloader;  // the neighbours, once the picture is complete
    BPoint scrollBeforeFullScreen;
};
