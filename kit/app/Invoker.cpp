#include "Invoker.h"

#include "Handler.h"
#include "Looper.h"

BInvoker::BInvoker() : fMessage(nullptr), fReplyTo(nullptr), fNotifyKind(B_CONTROL_INVOKED), fNotifying(false) {}

BInvoker::BInvoker(BMessage* message, const BHandler* handler, const BLooper* looper) : BInvoker()
{
    fMessage = message;
    BInvoker::SetTarget(handler, looper);
}

BInvoker::BInvoker(BMessage* message, BMessenger target) : BInvoker()
{
    fMessage = message;
    fMessenger = target;
}

BInvoker::~BInvoker()
{
    delete fMessage;
}

status_t BInvoker::SetMessage(BMessage* message)
{
    // Setting the message already held must not delete it, or fMessage would be left dangling.
    if (message != fMessage)
        delete fMessage;
    fMessage = message;
    return B_OK;
}

BMessage* BInvoker::Message() const
{
    return fMessage;
}

uint32 BInvoker::Command() const
{
    return fMessage != nullptr ? fMessage->what : 0;
}

status_t BInvoker::SetTarget(const BHandler* handler, const BLooper* looper)
{
    status_t status;
    fMessenger = BMessenger(handler, looper, &status);
    return status;
}

status_t BInvoker::SetTarget(BMessenger messenger)
{
    fMessenger = messenger;
    return B_OK;
}

bool BInvoker::IsTargetLocal() const
{
    return fMessenger.IsTargetLocal();
}

BHandler* BInvoker::Target(BLooper** looper) const
{
    return fMessenger.Target(looper);
}

BMessenger BInvoker::Messenger() const
{
    return fMessenger;
}

status_t BInvoker::SetHandlerForReply(BHandler* handler)
{
    fReplyTo = handler;
    return B_OK;
}

BHandler* BInvoker::HandlerForReply() const
{
    return fReplyTo;
}

status_t BInvoker::Invoke(BMessage* message)
{
    if (message == nullptr)
        message = fMessage;
    if (message == nullptr)
        return B_BAD_VALUE;
    return fMessenger.SendMessage(message, fReplyTo);
}

status_t BInvoker::InvokeNotify(BMessage* message, uint32 kind)
{
    // The previous kind and flag are restored afterwards, so calls can nest: if kind A invokes
    // kind B, InvokeKind gives B inside and A again once the inner call returns.
    uint32 outerKind = fNotifyKind;
    bool outerNotifying = fNotifying;
    fNotifyKind = kind;
    fNotifying = true;
    status_t status = Invoke(message);
    fNotifyKind = outerKind;
    fNotifying = outerNotifying;
    return status;
}

uint32 BInvoker::InvokeKind(bool* notify)
{
    if (notify != nullptr)
        *notify = fNotifying;
    return fNotifyKind;
}
