// BLooper: a message loop on a thread of its own.
//
// Threads. Run() spawns the loop's thread (named after the looper) and returns
// its id; the loop takes the messages out of its queue one at a time, in the order
// they were posted, and dispatches each with the looper locked. Any thread may
// post (PostMessage never waits for the message to be handled, and the message
// is copied) or lock the looper. Before Run nothing is dispatched; messages posted
// meanwhile wait in the queue.
//
// Lock. The looper's lock is recursive; Lock, LockWithTimeout and Unlock pair up.
// The loop holds it while it dispatches, so a thread that holds it knows that no
// message is being handled. Creating a looper does not lock it. Lock and
// LockWithTimeout on a looper that has been deleted fail (B_BAD_VALUE) without
// touching it: the looper is looked up among the live ones first.
//
// Quitting. B_QUIT_REQUESTED asks QuitRequested() and, when it agrees, calls
// Quit(); a sender waiting for a reply gets B_REPLY with the bool "result".
// Quit() called on the looper's own thread ends the loop once the current message
// has been handled (Quit returns; the object still exists until then); the loop's
// thread then deletes the looper. Quit() called from another thread lets the loop
// handle what is already queued, ends it and waits until the looper is deleted;
// a looper that never ran is deleted at once. From another thread call Quit with
// the looper locked, or send it B_QUIT_REQUESTED: a looper that may have gone is
// only safe to reach through a BMessenger. Never delete a looper that runs: call
// Quit. Messengers to a looper that is ending fail with B_BAD_PORT_ID.
//
// Ownership. The looper owns the messages in its queue and the one it dispatches
// (DetachCurrentMessage hands that one to the caller). It does not own its
// handlers; deleting a handler takes it out of its looper.
//
// Hooks for subclasses that run their own kind of loop (a window):
//  - DispatchMessage(message, handler) sees every message the loop dispatches,
//    before any handler; call BLooper::DispatchMessage for what it leaves alone.
//    A B_QUIT_REQUESTED that it handles itself without answering is answered
//    for it, "result" telling whether Quit was called.
//  - DispatchFinished() runs after each dispatched message, still locked (a
//    window flushes its drawing there).
//  - NextLooperMessage(timeout), DispatchLooperMessage(message) and
//    WaitForMessageArrival(timeout) let code on the looper's thread wait for and
//    handle messages while it is inside a handler (a modal wait, a pointer poll).
//  - Run() is virtual: a window starts its loop from its first Show().
//  - LoopEnded() runs on the loop's thread when the loop has ended, still
//    locked, before the looper is deleted (a window leaves the display's list).
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "Handler.h"
#include "OS.h"
#include "SupportDefs.h"

class BMessage;
class BMessageQueue;
class LooperPort;

class BLooper : public BHandler {
public:
    explicit BLooper(const char* name = nullptr, int32 priority = B_NORMAL_PRIORITY);
    virtual ~BLooper();

    // PostMessage(message) and PostMessage(command) go to the looper itself; with a
    // handler argument they go to that handler (it must be in this looper, else
    // B_MISMATCHED_VALUES), and to the preferred handler when it is nullptr. replyTo
    // becomes the message's return address.
    status_t PostMessage(uint32 command);
    status_t PostMessage(BMessage* message);
    status_t PostMessage(uint32 command, BHandler* handler, BHandler* replyTo = nullptr);
    status_t PostMessage(BMessage* message, BHandler* handler, BHandler* replyTo = nullptr);

    virtual void DispatchMessage(BMessage* message, BHandler* handler);
    virtual void MessageReceived(BMessage* message);

    // The message being dispatched on the loop's thread (nullptr elsewhere).
    BMessage* CurrentMessage() const;
    // Takes the current message over: the loop will not delete it.
    BMessage* DetachCurrentMessage();
    BMessageQueue* MessageQueue() const;
    bool IsMessageWaiting() const;

    // Handlers; the looper is the next handler of what it takes in.
    void AddHandler(BHandler* handler);
    bool RemoveHandler(BHandler* handler);
    int32 CountHandlers() const;
    BHandler* HandlerAt(int32 index) const;
    int32 IndexOf(BHandler* handler) const;
    BHandler* PreferredHandler() const;  // nullptr: the looper itself takes those messages
    void SetPreferredHandler(BHandler* handler);

    virtual thread_id Run();
    virtual void Quit();
    virtual bool QuitRequested();

    bool Lock();
    void Unlock();
    status_t LockWithTimeout(bigtime_t timeout);
    thread_id LockingThread() const;
    bool IsLocked() const;  // by the calling thread
    int32 CountLocks() const;

    thread_id Thread() const;  // -1 before Run
    team_id Team() const;
    static BLooper* LooperForThread(thread_id thread);

protected:
    // Called on the loop's thread after each dispatched message, with the lock held.
    virtual void DispatchFinished();

    // For the loop's own thread, inside a handler: takes the next queued message
    // out, waiting up to timeout for one (nullptr when none came). The caller owns it
    // and hands it to DispatchLooperMessage unless it handles it itself; the
    // loop's own order to quit must go to DispatchLooperMessage.
    BMessage* NextLooperMessage(bigtime_t timeout);
    // Dispatches the message as the loop does and deletes it.
    void DispatchLooperMessage(BMessage* message);
    // Waits until a message is posted after the call began: B_OK or B_TIMED_OUT.
    status_t WaitForMessageArrival(bigtime_t timeout);
    // Whether the loop will end after the current message.
    bool IsQuitting() const;
    // Called on a spawned loop's thread, locked, before its first message.
    virtual void LoopStarted();
    // Called on the loop's thread once the loop has ended, still locked, just
    // before the looper is deleted.
    virtual void LoopEnded();

private:
    friend class BApplication;
    friend class BMessenger;

    static int32 LoopEntry(void* looper);
    void Loop();
    BHandler* HandlerForMessage(BMessage* message) const;
    void AnswerQuitRequest(BMessage* message, BHandler* handler);
    status_t Post(const BMessage& message, int32 target, BHandler* replyTo);
    void EndLoopFromOutside();
    // For BApplication, whose loop runs on the thread that calls its Run.
    void AdoptCallingThread();
    // Messengers fail from now on and queued messages are dropped.
    void CloseLooper();

    std::shared_ptr<LooperPort> fPort;
    std::vector<BHandler*> fHandlers;
    BHandler* fPreferred;
    BMessage* fCurrentMessage;
    int32 fPriority;
    std::atomic<thread_id> fThread;
    std::atomic<bool> fRunCalled;
    std::atomic<bool> fQuitting;
};
