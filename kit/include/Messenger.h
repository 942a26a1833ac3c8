// BMessenger: the address of a looper, or of one handler inside a looper, that
// any thread may copy, keep and send to.
//
// A messenger names its target by token, never by pointer. Sending to a looper
// that has gone fails with B_BAD_PORT_ID (B_BAD_HANDLER for a handler that has
// left its looper) and does nothing else, so keeping a messenger to a window that
// may close is safe. A messenger made for a looper without naming a handler goes
// to the looper's preferred handler at the time the message is dispatched.
//
// SendMessage without a reply argument queues a copy and returns at once (the
// queue has no limit, so the delivery timeout never expires). With a reply
// argument it waits for the answer, up to replyTimeout (B_TIMED_OUT after it);
// a target that goes away unanswered gives the reply B_NO_REPLY. Sending
// synchronously to the calling thread's own looper would wait forever and fails
// with B_MESSAGE_TO_SELF.
#pragma once

#include <memory>

#include "SupportDefs.h"

class BHandler;
class BLooper;
class BMessage;
class ReplySlot;

class BMessenger {
public:
    BMessenger();
    // A handler must be in a looper (B_BAD_HANDLER); with both arguments the
    // handler must be in that looper (B_MISMATCHED_VALUES). A looper alone is the
    // address of its preferred handler.
    BMessenger(const BHandler* handler, const BLooper* looper = nullptr, status_t* result = nullptr);
    BMessenger(const BMessenger& other);
    ~BMessenger();
    BMessenger& operator=(const BMessenger& other);
    bool operator==(const BMessenger& other) const;
    bool operator!=(const BMessenger& other) const;

    bool IsValid() const;
    bool IsTargetLocal() const;
    team_id Team() const;
    // The target's objects, or nullptr when it has gone; the handler is nullptr for the
    // preferred handler. The pointers are only safe to use with the looper locked.
    BHandler* Target(BLooper** looper) const;
    bool LockTarget() const;
    status_t LockTargetWithTimeout(bigtime_t timeout) const;

    status_t SendMessage(uint32 command, BHandler* replyTo = nullptr) const;
    status_t SendMessage(BMessage* message, BHandler* replyTo = nullptr, bigtime_t timeout = B_INFINITE_TIMEOUT) const;
    status_t SendMessage(BMessage* message, BMessenger replyTo, bigtime_t timeout = B_INFINITE_TIMEOUT) const;
    status_t SendMessage(uint32 command, BMessage* reply) const;
    status_t SendMessage(BMessage* message, BMessage* reply, bigtime_t deliveryTimeout = B_INFINITE_TIMEOUT,
                         bigtime_t replyTimeout = B_INFINITE_TIMEOUT) const;

private:
    friend class BMessage;
    friend class BApplication;
    friend struct MessengerFormat;

    BMessenger(int32 looperToken, int32 handlerToken);
    status_t SetTo(const BHandler* handler, const BLooper* looper);
    status_t Post(const BMessage& message, const BMessenger& replyTo, std::shared_ptr<ReplySlot> waiter, bool isReply,
                  const BMessage* previous) const;
    status_t SendReplyMessage(const BMessage& reply, const BMessenger& replyTo, const BMessage& original) const;
    // Orders the target looper to end its loop once it reaches the order, without
    // asking QuitRequested.
    status_t PostQuitLoop() const;
    // The target looper's thread: -1 while it does not run, B_BAD_PORT_ID when gone.
    thread_id TargetThread() const;

    team_id fTeam;
    int32 fLooperToken;
    int32 fHandlerToken;
};
