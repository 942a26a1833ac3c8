// BApplication: the program's central looper, made once per process (be_app).
//
// Its loop runs on the thread that calls Run, the main thread, and Run returns
// when the application quits. At the start of Run the process's arguments are
// handed to ArgvReceived (when there are any besides the program's name), then
// ReadyToRun is called; both run on the main thread before any queued message.
// The arguments are the process's own command line, unless main handed others
// to SetArgs before Run.
//
// B_REFS_RECEIVED calls RefsReceived, B_ABOUT_REQUESTED AboutRequested, and
// B_QUIT_REQUESTED QuitRequested followed by Quit when it agrees. The default
// QuitRequested asks every window to quit, each on its own thread: it sends the
// window B_QUIT_REQUESTED and waits for its answer (a window that ends meanwhile
// counts as agreeing). It refuses, leaving the rest alone, as soon as one window
// refuses; windows asked before have quit by then. A window that never ran is
// asked on the application's thread.
//
// Quit on the main thread ends the loop after the current message; from another
// thread it orders the loop to end and returns at once. When the loop has ended,
// the application takes no more messages, every window still open is ended
// without being asked, and Run waits a short while for them to go.
//
// Windows. A window registers itself, as the pair of its looper and itself, when
// it is made (RegisterWindow) and unregisters from its destructor
// (UnregisterWindow); the application only counts and lists them. The list has
// its own lock and may be used from any thread; a window pointer from WindowAt
// is only safe to use with that window locked.
#pragma once

#include <string>

#include "Looper.h"
#include "Messenger.h"
#include "SupportDefs.h"

class BMessage;
class BWindow;

class BApplication : public BLooper {
public:
    explicit BApplication(const char* signature);
    // error receives InitCheck(): B_BAD_VALUE for a signature that is not
    // "application/...", B_NOT_ALLOWED when another application object exists.
    BApplication(const char* signature, status_t* error);
    virtual ~BApplication();

    status_t InitCheck() const;

    virtual thread_id Run();
    virtual void Quit();
    virtual bool QuitRequested();
    virtual void DispatchMessage(BMessage* message, BHandler* handler);
    virtual void MessageReceived(BMessage* message);

    virtual void ArgvReceived(int32 argc, char** argv);
    virtual void RefsReceived(BMessage* message);
    virtual void ReadyToRun();
    virtual void AboutRequested();

    const char* Signature() const;
    bool IsLaunching() const;  // until ReadyToRun has been called

    int32 CountWindows() const;
    BWindow* WindowAt(int32 index) const;

    // The arguments that Run hands to ArgvReceived, argv[0] being the program.
    static void SetArgs(int argc, const char* const* argv);

    // Called by each window: when made, with its looper and itself, and from its
    // destructor.
    static void RegisterWindow(BLooper* looper, BWindow* window);
    static void UnregisterWindow(BLooper* looper);

private:
    void DeliverLaunchMessages();
    void DispatchToSelf(BMessage* message);
    void DeliverArgv(BMessage* message);
    bool AskWindowToQuit(const BMessenger& window);
    void EndRemainingWindows();

    std::string fSignature;
    status_t fInitStatus;
    std::atomic<bool> fLaunching;
};

extern BApplication* be_app;
extern BMessenger be_app_messenger;
