// MyApplication: the program's central loop. It reads the command line, opens one
// image window per picture (or one at a time in slideshow mode), holds the
// program-wide options (one of them, fitting large pictures, read from the settings
// file at start and written back whenever it changes), owns the open panel and the slideshow playlist, shows the
// About box, and ends the program as soon as no image window is left and the open
// panel is not showing.
//
// Threads: every handler runs on the application's thread. The options are written
// only there and read by image windows, their workers and their menus from other
// threads at the moment they need them; a change affects later loads, clips and
// menus only.
#pragma once

#include <atomic>

#include "Application.h"

class BMessage;
class MyFilePanel;
struct entry_ref;

extern const char* app_signature;

// The usage text "--help" prints, without its final line break.
extern const char* const kUsageText;

class MyApplication : public BApplication {
public:
    MyApplication();
    virtual ~MyApplication();

    virtual void MessageReceived(BMessage* message);
    virtual bool QuitRequested();
    virtual void ReadyToRun();
    virtual void ArgvReceived(int32 argc, char** argv);
    virtual void RefsReceived(BMessage* message);
    virtual void AboutRequested();

    // The options, read by other threads without a lock.
    std::atomic<bool> askFor8Bit;
    std::atomic<bool> noDithering;
    std::atomic<bool> slideshowMode;
    // Remembered across runs: pictures larger than their window open fitted.
    std::atomic<bool> fitLargePictures;

    // The one application object, or nullptr when be_app is something else.
    static MyApplication* Instance();

private:
    void OpenWindowFor(const entry_ref& ref);
    void ShowOpenPanel();
    void StepSlideshow();
    void ApplyQuitRule();
    void ToggleFitLargePictures();

    BMessage* slideRefs;  // the playlist, owned
    int32 slideIndex;     // index in "refs" of the next file to open
    MyFilePanel* openPanel;
};
