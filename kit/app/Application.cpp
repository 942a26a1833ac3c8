/*
 * Runs the application's message loop on the thread that calls Run, and keeps the process-wide
 * list of windows that quitting works through. Run dispatches the launch messages directly, loops,
 * closes the looper and then ends the windows still listed. Windows enter and leave the list
 * through RegisterWindow and UnregisterWindow under the list's own mutex. Code that asks or ends
 * windows works from a copy of their messengers, so that mutex is not held while a window is
 * locked or sent a message.
 */
#include "Application.h"

#include <condition_variable>
#include <fstream>
#include <mutex>
#include <strings.h>
#include <unistd.h>
#include <vector>

#include "Handler.h"
#include "Message.h"
#include "MessageData.h"
#include "MessagePrivate.h"
#include "OS.h"

// Both are set by the first BApplication and cleared by the destructor of that same object; a
// further one leaves them alone.
BApplication* be_app = nullptr;
BMessenger be_app_messenger;

namespace {

// How long the end of Run waits for the windows it ended to go.
const bigtime_t kWindowsEndTimeout = 5000000;

// The looper's address is the key for registering and removing. The messenger lets a copied entry
// be used after the window has gone, when the bare pointers could not be.
struct WindowEntry {
    BLooper* looper;
    BWindow* window;
    BMessenger messenger;
};

// changed is notified after every addition and removal; EndRemainingWindows waits on it until
// entries is empty.
struct WindowList {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<WindowEntry> entries;
};

WindowList& Windows()
{
    // Never destroyed, so a window that unregisters while the process exits still finds a valid
    // mutex and list.
    static WindowList* list = new WindowList;
    return *list;
}

// Returns a copy so that callers can wait for a window without the mutex, which UnregisterWindow
// needs before a window can leave the list.
std::vector<BMessenger> WindowMessengers()
{
    WindowList& list = Windows();
    std::lock_guard<std::mutex> guard(list.mutex);
    std::vector<BMessenger> messengers;
    for (const WindowEntry& entry : list.entries)
        messengers.push_back(entry.messenger);
    return messengers;
}

// Guards sArgs, which stays null until SetArgs is called.
std::mutex sArgsMutex;
std::vector<std::string>* sArgs = nullptr;

std::vector<std::string> ProcessArguments()
{
    std::vector<std::string> args;
    std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
    std::string arg;
    // The arguments are separated by zero bytes, and empty ones are kept. If the file cannot be
    // opened the list is empty, and no B_ARGV_RECEIVED is dispatched.
    while (std::getline(cmdline, arg, '\0'))
        args.push_back(arg);
    return args;
}

std::vector<std::string> LaunchArguments()
{
    std::lock_guard<std::mutex> guard(sArgsMutex);
    return sArgs != nullptr ? *sArgs : ProcessArguments();
}

bool IsApplicationSignature(const char* signature)
{
    // sizeof counts the closing zero, hence the - 1. The prefix is compared without regard to case
    // and something must follow it: "Application/x" passes, "application/" does not.
    static const char kPrefix[] = "application/";
    return signature != nullptr && strncasecmp(signature, kPrefix, sizeof(kPrefix) - 1) == 0
           && signature[sizeof(kPrefix) - 1] != '\0';
}

}  // namespace

BApplication::BApplication(const char* signature) : BApplication(signature, nullptr) {}

BApplication::BApplication(const char* signature, status_t* error)
    : BLooper("application", B_NORMAL_PRIORITY),
      fSignature(signature != nullptr ? signature : ""),
      fInitStatus(B_OK),
      fLaunching(true)
{
    // A failure is only recorded, and the object is built all the same. The signature is checked
    // first, so a second application with a bad one reports B_BAD_VALUE rather than B_NOT_ALLOWED.
    if (!IsApplicationSignature(signature))
        fInitStatus = B_BAD_VALUE;
    else if (be_app != nullptr)
        fInitStatus = B_NOT_ALLOWED;
    if (be_app == nullptr) {
        be_app = this;
        be_app_messenger = BMessenger(this);
    }
    if (error != nullptr)
        *error = fInitStatus;
}

BApplication::~BApplication()
{
    // Closed first, so that a window waiting for an answer from here is released.
    CloseLooper();
    EndRemainingWindows();
    if (be_app == this) {
        be_app = nullptr;
        be_app_messenger = BMessenger();
    }
}

status_t BApplication::InitCheck() const
{
    return fInitStatus;
}

const char* BApplication::Signature() const
{
    return fSignature.c_str();
}

bool BApplication::IsLaunching() const
{
    return fLaunching;
}

// #pragma mark - running

thread_id BApplication::Run()
{
    if (Thread() >= 0)
        return B_ALREADY_RUNNING;
    AdoptCallingThread();
    Lock();
    DeliverLaunchMessages();
    Unlock();
    Loop();
    // Closed before the windows are ended, as in the destructor, so that one waiting for an answer
    // from here is released.
    CloseLooper();
    Unlock();
    EndRemainingWindows();
    return Thread();
}

void BApplication::DeliverLaunchMessages()
{
    std::vector<std::string> args = LaunchArguments();
    // The first argument is the program itself, so a launch without others sends no
    // B_ARGV_RECEIVED. With one file name added, argc is 2 and "argv" holds two strings.
    if (args.size() > 1 && !IsQuitting()) {
        BMessage* argv = new BMessage(B_ARGV_RECEIVED);
        argv->AddInt32("argc", (int32)args.size());
        for (const std::string& arg : args)
            argv->AddString("argv", arg.c_str());
        char cwd[B_PATH_NAME_LENGTH];
        if (getcwd(cwd, sizeof(cwd)) != nullptr)
            argv->AddString("cwd", cwd);
        DispatchToSelf(argv);
    }
    // Checked again because ArgvReceived may have called Quit, in which case ReadyToRun is
    // skipped.
    if (!IsQuitting())
        DispatchToSelf(new BMessage(B_READY_TO_RUN));
    // Cleared only now, so IsLaunching is still true inside ArgvReceived and ReadyToRun.
    fLaunching = false;
}

void BApplication::DispatchToSelf(BMessage* message)
{
    // These messages are dispatched without being posted, so the target is filled in here with the
    // application's own token.
    BMessage::Private(message).Data().delivery.target = fToken;
    DispatchLooperMessage(message);
}

void BApplication::Quit()
{
    thread_id loop = Thread();
    // On the loop's own thread, or before Run, setting the flag is enough. The object is not
    // deleted here.
    if (loop < 0 || loop == find_thread(nullptr)) {
        fQuitting = true;
        return;
    }
    // Not waiting: the main thread may itself be waiting for this thread.
    BMessenger(this).PostQuitLoop();
}

void BApplication::DispatchMessage(BMessage* message, BHandler* handler)
{
    // Only messages aimed at the application itself become hook calls; those for its other
    // handlers take the ordinary path.
    if (handler != this) {
        BLooper::DispatchMessage(message, handler);
        return;
    }
    switch (message->what) {
        case B_ARGV_RECEIVED:
            DeliverArgv(message);
            break;
        case B_REFS_RECEIVED:
            RefsReceived(message);
            break;
        case B_READY_TO_RUN:
            ReadyToRun();
            break;
        case B_ABOUT_REQUESTED:
            AboutRequested();
            break;
        default:
            BLooper::DispatchMessage(message, handler);
    }
}

void BApplication::DeliverArgv(BMessage* message)
{
    std::vector<std::string> args;
    const char* arg;
    for (int32 i = 0; message->FindString("argv", i, &arg) == B_OK; i++)
        args.push_back(arg);
    // Copies, so that ArgvReceived may change the strings it is given.
    std::vector<char*> argv;
    // The pointers lead into the strings of args, so args must not change from here on, and they
    // are good only until ArgvReceived returns.
    for (std::string& each : args)
        argv.push_back(&each[0]);
    // A null pointer ends the array, as in main, and is not counted in argc.
    argv.push_back(nullptr);
    ArgvReceived((int32)args.size(), argv.data());
}

void BApplication::MessageReceived(BMessage* message)
{
    BLooper::MessageReceived(message);
}

void BApplication::ArgvReceived(int32 /*argc*/, char** /*argv*/) {}

void BApplication::RefsReceived(BMessage* /*message*/) {}

void BApplication::ReadyToRun() {}

void BApplication::AboutRequested() {}

// #pragma mark - quitting

bool BApplication::QuitRequested()
{
    // The first refusal ends the asking, so later windows are not asked at all.
    for (const BMessenger& window : WindowMessengers()) {
        if (!AskWindowToQuit(window))
            return false;
    }
    return true;
}

bool BApplication::AskWindowToQuit(const BMessenger& window)
{
    thread_id thread = window.TargetThread();
    // The window has gone already, which counts as agreement. Other negative values mean that its
    // loop is not running.
    if (thread == B_BAD_PORT_ID)
        return true;
    // Without a running loop nobody would answer a message, so the window is asked directly under
    // its lock. The thread is checked again once the lock is held, because the loop may have
    // started in between.
    if (thread < 0 && window.LockTarget()) {
        BLooper* looper = nullptr;
        window.Target(&looper);
        if (looper->Thread() < 0) {
            bool quit = looper->QuitRequested();
            if (quit)
                looper->Quit();
            else
                looper->Unlock();
            return quit;
        }
        looper->Unlock();  // it started running meanwhile
    }

    BMessage request(B_QUIT_REQUESTED);
    BMessage reply;
    status_t status = window.SendMessage(&request, &reply);
    bool result;
    if (status == B_OK && reply.what == B_REPLY && reply.FindBool("result", &result) == B_OK)
        return result;
    // No answer: a window that has gone agreed; one that is still there did not.
    return !window.IsValid();
}

void BApplication::EndRemainingWindows()
{
    // Nobody is asked here. A running window is told to leave its loop; one that never ran is
    // locked and quit directly, and is passed over if its lock cannot be had in time.
    for (const BMessenger& window : WindowMessengers()) {
        if (window.TargetThread() >= 0) {
            window.PostQuitLoop();
            continue;
        }
        BLooper* looper = nullptr;
        if (window.LockTargetWithTimeout(kWindowsEndTimeout) != B_OK)
            continue;
        window.Target(&looper);
        if (looper->Thread() < 0)
            looper->Quit();
        else {
            looper->Unlock();
            window.PostQuitLoop();
        }
    }
    WindowList& list = Windows();
    std::unique_lock<std::mutex> lock(list.mutex);
    // The wait gives up the mutex, so UnregisterWindow can remove entries meanwhile. It returns at
    // once for an empty list and after five seconds at the latest, even if windows remain.
    list.changed.wait_for(lock, std::chrono::microseconds(kWindowsEndTimeout), [&] { return list.entries.empty(); });
}

// #pragma mark - windows

int32 BApplication::CountWindows() const
{
    WindowList& list = Windows();
    std::lock_guard<std::mutex> guard(list.mutex);
    return (int32)list.entries.size();
}

BWindow* BApplication::WindowAt(int32 index) const
{
    WindowList& list = Windows();
    std::lock_guard<std::mutex> guard(list.mutex);
    // Indexes follow the order of registration and shift when a window goes: after the first of
    // three leaves, the one at index 1 is at 0.
    if (index < 0 || (size_t)index >= list.entries.size())
        return nullptr;
    return list.entries[index].window;
}

void BApplication::RegisterWindow(BLooper* looper, BWindow* window)
{
    if (looper == nullptr)
        return;
    WindowList& list = Windows();
    std::lock_guard<std::mutex> guard(list.mutex);
    // Registering the same looper twice keeps the first entry, so one UnregisterWindow is enough
    // to remove it.
    for (const WindowEntry& entry : list.entries) {
        if (entry.looper == looper)
            return;
    }
    list.entries.push_back(WindowEntry{looper, window, BMessenger(looper)});
    list.changed.notify_all();
}

void BApplication::UnregisterWindow(BLooper* looper)
{
    WindowList& list = Windows();
    std::lock_guard<std::mutex> guard(list.mutex);
    for (auto entry = list.entries.begin(); entry != list.entries.end(); ++entry) {
        if (entry->looper == looper) {
            list.entries.erase(entry);
            list.changed.notify_all();
            // Erasing invalidates the iterator, so the search must end here.
            return;
        }
    }
}

void BApplication::SetArgs(int argc, const char* const* argv)
{
    std::lock_guard<std::mutex> guard(sArgsMutex);
    delete sArgs;
    // Even an empty list counts as set: LaunchArguments tests the pointer, so after SetArgs(0,
    // nullptr) the process's own arguments are no longer used.
    sArgs = new std::vector<std::string>();
    for (int i = 0; i < argc && argv != nullptr && argv[i] != nullptr; i++)
        sArgs->push_back(argv[i]);
}
