// BInvoker: a message and a target to send it to, for objects that report back
// to whoever made them (a control, a stream, a panel).
//
// The invoker owns its message (SetMessage deletes the one before). Invoke sends a
// copy of the given message, or of its own, through its messenger without waiting
// for it to be handled; a target that has gone makes Invoke fail with
// B_BAD_PORT_ID and nothing else happens. An invoker is used by one thread at a time.
#pragma once

#include "Message.h"
#include "Messenger.h"
#include "SupportDefs.h"

class BHandler;
class BLooper;

class BInvoker {
public:
    BInvoker();
    BInvoker(BMessage* message, const BHandler* handler, const BLooper* looper = nullptr);
    BInvoker(BMessage* message, BMessenger target);
    virtual ~BInvoker();

    virtual status_t SetMessage(BMessage* message);
    BMessage* Message() const;
    uint32 Command() const;  // 0 without a message

    // A handler in a looper, or a looper alone (its preferred handler); the same
    // rules and errors as BMessenger's constructor.
    virtual status_t SetTarget(const BHandler* handler, const BLooper* looper = nullptr);
    virtual status_t SetTarget(BMessenger messenger);
    bool IsTargetLocal() const;
    BHandler* Target(BLooper** looper = nullptr) const;
    BMessenger Messenger() const;

    // Where the target's replies go (none by default).
    virtual status_t SetHandlerForReply(BHandler* handler);
    BHandler* HandlerForReply() const;

    virtual status_t Invoke(BMessage* message = nullptr);
    // Invoke, with InvokeKind() telling the kind of notice while it runs.
    status_t InvokeNotify(BMessage* message, uint32 kind = B_CONTROL_INVOKED);
    uint32 InvokeKind(bool* notify = nullptr);

    BInvoker(const BInvoker&) = delete;
    BInvoker& operator=(const BInvoker&) = delete;

private:
    BMessage* fMessage;
    BMessenger fMessenger;
    BHandler* fReplyTo;
    uint32 fNotifyKind;
    bool fNotifying;
};
