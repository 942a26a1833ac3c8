/*
 * Gives each handler a token in the registry for its whole life and passes messages it does not
 * handle along a chain of next handlers. The token is taken in the constructor and given up as the
 * destructor's last step, after the handler has left its looper.
 */
#include "Handler.h"

#include "HandlerRegistry.h"
#include "Looper.h"
#include "Message.h"
#include "Messenger.h"

BHandler::BHandler(const char* name)
    : fToken(HandlerRegistry::Default().AddHandler(this)),
      fName(name != nullptr ? name : ""),
      fHasName(name != nullptr),
      fLooper(nullptr),
      fNextHandler(nullptr)
{
}

BHandler::~BHandler()
{
    BLooper* looper = fLooper;
    if (looper != nullptr)
        looper->RemoveHandler(this);
    HandlerRegistry::Default().RemoveHandler(fToken);
}

void BHandler::MessageReceived(BMessage* message)
{
    // A handler linked to itself would recurse for ever, so it counts as the end of the chain.
    // There, a reply goes out only if the sender is waiting for one.
    if (fNextHandler != nullptr && fNextHandler != this) {
        fNextHandler->MessageReceived(message);
        return;
    }
    if (message->IsSourceWaiting())
        message->SendReply(B_MESSAGE_NOT_UNDERSTOOD);
}

BLooper* BHandler::Looper() const
{
    return fLooper;
}

void BHandler::SetName(const char* name)
{
    fName = name != nullptr ? name : "";
    fHasName = name != nullptr;
}

const char* BHandler::Name() const
{
    // Keeps no name apart from an empty one: after SetName(nullptr) this returns nullptr, after
    // SetName("") an empty string.
    return fHasName ? fName.c_str() : nullptr;
}

void BHandler::SetNextHandler(BHandler* handler)
{
    fNextHandler = handler;
}

BHandler* BHandler::NextHandler() const
{
    return fNextHandler;
}

bool BHandler::LockLooper()
{
    return LockLooperWithTimeout(B_INFINITE_TIMEOUT) == B_OK;
}

status_t BHandler::LockLooperWithTimeout(bigtime_t timeout)
{
    if (fLooper == nullptr)
        return B_BAD_VALUE;
    // Locks through a messenger, which finds the looper by token, rather than through fLooper, so
    // a looper that goes after the check is not touched.
    return BMessenger(this).LockTargetWithTimeout(timeout);
}

void BHandler::UnlockLooper()
{
    BLooper* looper = fLooper;
    if (looper != nullptr)
        looper->Unlock();
}
