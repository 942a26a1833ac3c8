/*
 * Runs the application's message loop, from the command line to quitting. Arguments become options
 * and a message of refs, which goes through the same handler as files sent by the open panel. That
 * handler opens one window per file, or keeps the list and opens only its first entry. Window and
 * panel notices then drive the slideshow and the quit rule, which share the playlist, its index
 * and the panel pointer.
 */
#include "MyApplication.h"

#include <cstdio>
#include <cstring>

#include "Alert.h"
#include "Entry.h"
#include "Message.h"
#include "MessageCodes.h"
#include "MyFilePanel.h"
#include "MyWindow.h"
#include "TranslatorRosterAccess.h"
#include "ViewerSettings.h"
#include "XlatSettingsWindow.h"

const char* app_signature = "application/x-vnd.brum-vistrel";

const char* const kUsageText =
    "Usage: Vistrel [OPTION]... [PATH]...\n"
    "\n"
    "  -d   no dithering\n"
    "  -s   slideshow mode\n"
    "  -a   ask translator for 8-bit";

namespace {

const char* const kAboutText =
    "Vistrel 1.0\n"
    "\n"
    "A picture viewer for every format a translator can read.\n"
    "\n"
    "Keys: arrows scroll (Shift: a page); + or = and - zoom; 1 one to one; 0 fit; "
    "Ctrl+0 fit large pictures from now on; F11 or f full screen; Space or Enter the menu; "
    "Escape leaves full screen, then closes; Ctrl+I information, Ctrl+O open, Ctrl+S save, "
    "Ctrl+W close, Ctrl+Q quit; Ctrl+A ask for 8-bit, Ctrl+D no dithering, Ctrl+? this box; "
    "Ctrl+Alt+8 the 8-bit screen; n and p the next and previous picture of the folder; "
    "Delete moves the picture to the Trash; a pauses an animation, . and , step it.\n"
    "Mouse: left drag makes a clip; middle drag pans, middle click the menu; right click "
    "the menu; wheel scrolls, Shift+wheel sideways, Ctrl+wheel zooms; the back and forward "
    "buttons the previous and next picture.\n"
    "\n"
    "Freeware\n"
    "\n"
    "Written by the Vistrel developers.\n"
    "Pictures are read and written by the Translation Kit's translators.";

// The command line's options: each switches one option on. "-m" is accepted and
// ignored; "--help" is handled on its own.
struct CommandLineOption {
    const char* argument;
    // A null member pointer marks an option that is accepted without effect.
    std::atomic<bool> MyApplication::*option;
};

const CommandLineOption kOptions[] = {
    {"-a", &MyApplication::askFor8Bit},
    {"-d", &MyApplication::noDithering},
    {"-s", &MyApplication::slideshowMode},
    {"-m", nullptr},
};

const CommandLineOption* FindOption(const char* argument)
{
    for (const CommandLineOption& option : kOptions) {
        if (strcmp(option.argument, argument) == 0)
            return &option;
    }
    return nullptr;
}

// The read and the write are two separate atomic steps, so this relies on the options having a
// single writing thread.
void Toggle(std::atomic<bool>& option)
{
    option = !option;
}

}  // namespace

// Only the fitting choice survives from an earlier run; the other options start off and are
// switched on by arguments or messages.
MyApplication::MyApplication()
    : BApplication(app_signature),
      askFor8Bit(false),
      noDithering(false),
      slideshowMode(false),
      fitLargePictures(LoadViewerSettings().fitLargePictures),
      slideRefs(nullptr),
      slideIndex(0),
      openPanel(nullptr)
{
}

MyApplication::~MyApplication()
{
    delete openPanel;
    delete slideRefs;
}

MyApplication* MyApplication::Instance()
{
    // The cast also gives nullptr while be_app itself is null.
    return dynamic_cast<MyApplication*>(be_app);
}

void MyApplication::MessageReceived(BMessage* message)
{
    switch (message->what) {
        case MSG_TOGGLE_ASK_8BIT:
            Toggle(askFor8Bit);
            break;
        case MSG_TOGGLE_NO_DITHER:
            Toggle(noDithering);
            break;
        case MSG_TOGGLE_SLIDESHOW:
            Toggle(slideshowMode);
            break;
        case MSG_TOGGLE_FIT_DEFAULT:
            ToggleFitLargePictures();
            break;
        case MSG_TRANSLATOR_SETTINGS:
            new XlatSettingsWindow(nullptr, nullptr);
            break;
        case MSG_PRELOAD_TRANSLATORS:
            GetDefaultTranslatorRoster();
            break;
        case MSG_SHOW_OPEN_PANEL:
            ShowOpenPanel();
            break;
        // The slideshow window can move through the playlist by itself. If it opened on entry 0
        // and has gone on to entry 2, it sends 3, and closing it then continues with entry 3.
        // Without a playlist the notice is ignored.
        case MSG_SLIDESHOW_SHOWN:
            if (slideRefs != nullptr)
                message->FindInt32("next", &slideIndex);
            break;
        case MSG_WINDOW_CLOSED:
            // The step must come first: it may open the next window, and the quit rule has to
            // count that one. In the other order the program would quit between two slides.
            StepSlideshow();
            ApplyQuitRule();
            break;
        case MSG_OPEN_PANEL_HIDDEN:
            ApplyQuitRule();
            break;
        default:
            BApplication::MessageReceived(message);
    }
}

void MyApplication::ArgvReceived(int32 argc, char** argv)
{
    BMessage refs(B_SIMPLE_DATA);
    for (int32 i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--help") == 0) {
            puts(kUsageText);
            fflush(stdout);
            PostMessage(B_QUIT_REQUESTED);
            return;
        }
        // An argument that is not in the table, even one starting with a dash, is tried as a path;
        // one that gives no ref is dropped silently.
        if (const CommandLineOption* option = FindOption(argv[i])) {
            if (option->option != nullptr)
                this->*(option->option) = true;
            continue;
        }
        entry_ref ref;
        if (get_ref_for_path(argv[i], &ref) == B_OK)
            refs.AddRef("refs", &ref);
    }
    // Called once after all arguments are read, so "-s" works even behind the paths. With no paths
    // the message is empty and no window opens.
    RefsReceived(&refs);
}

void MyApplication::RefsReceived(BMessage* message)
{
    entry_ref ref;
    if (!slideshowMode) {
        for (int32 i = 0; message->FindRef("refs", i, &ref) == B_OK; i++)
            OpenWindowFor(ref);
        return;
    }
    // A new set of files replaces the running playlist. The message belongs to the caller, so a
    // copy is kept. An empty set leaves the index at 0 and opens nothing.
    delete slideRefs;
    slideRefs = new BMessage(*message);
    slideIndex = 0;
    if (slideRefs->FindRef("refs", 0, &ref) == B_OK) {
        new MyWindow(&ref, slideRefs, 0);
        slideIndex = 1;
    }
}

void MyApplication::ReadyToRun()
{
    if (MyWindow::WindowCount == 0) {
        // The panel's message is posted first, so the panel does not wait for the translators to
        // load.
        PostMessage(MSG_SHOW_OPEN_PANEL);
        PostMessage(MSG_PRELOAD_TRANSLATORS);
    }
}

bool MyApplication::QuitRequested()
{
    // The panel goes before the base class is asked. If quitting is then refused, the null pointer
    // lets ShowOpenPanel build a new one, and the playlist, deleted only after agreement, can go
    // on.
    delete openPanel;
    openPanel = nullptr;
    if (!BApplication::QuitRequested())
        return false;
    delete slideRefs;
    slideRefs = nullptr;
    return true;
}

void MyApplication::AboutRequested()
{
    BAlert* alert = new BAlert("About", kAboutText, "OK", nullptr, nullptr, B_WIDTH_AS_USUAL, B_INFO_ALERT);
    // Go with a null invoker returns at once and the alert deletes itself later, so the message
    // loop is not held up and nothing is deleted here.
    alert->Go(nullptr);
}

void MyApplication::OpenWindowFor(const entry_ref& ref)
{
    new MyWindow(&ref);
}

void MyApplication::ShowOpenPanel()
{
    if (openPanel == nullptr)
        openPanel = new MyFilePanel;
    openPanel->Show();
}

void MyApplication::StepSlideshow()
{
    // With three entries, the first window leaves the index at 1; closing windows opens entries 1
    // and 2. At index 3 FindRef fails, no window opens, and the quit rule can end the program.
    entry_ref ref;
    if (slideshowMode && slideRefs != nullptr && slideRefs->FindRef("refs", slideIndex, &ref) == B_OK) {
        new MyWindow(&ref, slideRefs, slideIndex);
        slideIndex++;
    }
}

void MyApplication::ToggleFitLargePictures()
{
    Toggle(fitLargePictures);
    ViewerSettings settings;
    settings.fitLargePictures = fitLargePictures;
    // A failed save is only reported; the new choice still holds for this run.
    if (SaveViewerSettings(settings) != B_OK)
        fprintf(stderr, "Vistrel: the settings could not be saved in %s\n", ViewerSettingsPath().c_str());
}

void MyApplication::ApplyQuitRule()
{
    if (MyWindow::WindowCount == 0 && (openPanel == nullptr || !openPanel->IsShowing()))
        PostMessage(B_QUIT_REQUESTED);
}
