// BHandler: something that handles messages, inside one looper at a time.
//
// A handler belongs to the looper it was added to (BLooper::AddHandler) and is
// called on that looper's thread, with the looper locked. A message that a
// handler does not handle goes to its next handler (the looper, unless set
// otherwise); at the end of the chain a sender waiting for a reply is answered
// B_MESSAGE_NOT_UNDERSTOOD and the message is otherwise dropped.
//
// Deleting a handler takes it out of its looper first. Other threads reach a
// handler only through a BMessenger, which never touches a handler that has gone.
#pragma once

#include <atomic>
#include <string>

#include "SupportDefs.h"

class BLooper;
class BMessage;

class BHandler {
public:
    explicit BHandler(const char* name = nullptr);
    virtual ~BHandler();

    virtual void MessageReceived(BMessage* message);

    BLooper* Looper() const;
    void SetName(const char* name);
    const char* Name() const;  // nullptr when it has none

    virtual void SetNextHandler(BHandler* handler);
    BHandler* NextHandler() const;

    // Lock the handler's looper, checking after the wait that the handler still
    // belongs to it; false (or an error) when it has no looper or left it.
    bool LockLooper();
    status_t LockLooperWithTimeout(bigtime_t timeout);
    void UnlockLooper();

    BHandler(const BHandler&) = delete;
    BHandler& operator=(const BHandler&) = delete;

private:
    friend class BLooper;
    friend class BMessenger;
    friend class BApplication;

    int32 fToken;
    std::string fName;
    bool fHasName;
    std::atomic<BLooper*> fLooper;
    BHandler* fNextHandler;
};
