#include "Looper.h"

#include <algorithm>

#include "HandlerRegistry.h"
#include "LooperPort.h"
#include "Message.h"
#include "MessageData.h"
#include "MessagePrivate.h"
#include "Messenger.h"

BLooper::BLooper(const char* name, int32 priority)
    : BHandler(name),
      fPort(std::make_shared<LooperPort>(name != nullptr ? name : "looper")),
      fPreferred(nullptr),
      fCurrentMessage(nullptr),
      fPriority(priority),
      fThread(-1),
      fRunCalled(false),
      fQuitting(false)
{
    fHandlers.push_back(this);
    fLooper = this;
    HandlerRegistry::Default().AddLooper(fToken, this, fPort);
}

BLooper::~BLooper()
{
    HandlerRegistry::Default().RemoveLooper(fToken);
    fPort->Close();
    for (BHandler* handler : fHandlers) {
        handler->fLooper = nullptr;
        if (handler->fNextHandler == this)
            handler->fNextHandler = nullptr;
    }
    fHandlers.clear();

    // Threads waiting for the lock wake up to find the looper gone.
    fPort->MarkGone();
    BLocker& lock = fPort->Locker();
    if (lock.LockingThread() == find_thread(nullptr)) {
        for (int32 count = lock.CountLocks(); count > 0; count--)
            lock.Unlock();
    }
}

// #pragma mark - posting

status_t BLooper::PostMessage(uint32 command)
{
    BMessage message(command);
    return PostMessage(&message, this);
}

status_t BLooper::PostMessage(BMessage* message)
{
    return PostMessage(message, this);
}

status_t BLooper::PostMessage(uint32 command, BHandler* handler, BHandler* replyTo)
{
    BMessage message(command);
    return PostMessage(&message, handler, replyTo);
}

status_t BLooper::PostMessage(BMessage* message, BHandler* handler, BHandler* replyTo)
{
    if (message == nullptr)
        return B_BAD_VALUE;
    int32 target = kTargetPreferred;
    if (handler != nullptr) {
        if (handler->Looper() != this)
            return B_MISMATCHED_VALUES;
        target = handler->fToken;
    }
    return Post(*message, target, replyTo);
}

status_t BLooper::Post(const BMessage& message, int32 target, BHandler* replyTo)
{
    BMessenger returnAddress;
    if (replyTo != nullptr)
        returnAddress = BMessenger(replyTo);
    return fPort->Post(CopyForDelivery(message, target, returnAddress));
}

// #pragma mark - dispatching

int32 BLooper::LoopEntry(void* data)
{
    BLooper* looper = static_cast<BLooper*>(data);
    looper->Lock();
    looper->LoopStarted();
    looper->Unlock();
    looper->Loop();
    looper->LoopEnded();  // still locked
    looper->CloseLooper();
    delete looper;
    return 0;
}

void BLooper::Loop()
{
    BLocker& lock = fPort->Locker();
    while (!fQuitting) {
        // The wait happens without the lock, so other threads can lock the looper while it is
        // idle.
        BMessage* message = fPort->Next(B_INFINITE_TIMEOUT);
        lock.Lock();
        DispatchLooperMessage(message);
        // Returns without unlocking, because LoopEnded and the destructor must run under the lock.
        // The Lock after the loop gives the same result when fQuitting was already set at the
        // while test.
        if (fQuitting)
            return;
        lock.Unlock();
    }
    lock.Lock();
}

void BLooper::DispatchLooperMessage(BMessage* message)
{
    if (message == nullptr)
        return;
    MessageDelivery& delivery = BMessage::Private(message).Data().delivery;
    if (delivery.target == kTargetQuitLoop) {
        fQuitting = true;
        delete message;
        return;
    }
    BHandler* handler = HandlerForMessage(message);
    if (handler == nullptr) {
        delete message;  // its handler left the looper after it was posted
        return;
    }
    delivery.delivered = true;
    BMessage* outer = fCurrentMessage;
    fCurrentMessage = message;
    DispatchMessage(message, handler);
    bool detached = fCurrentMessage != message;
    fCurrentMessage = outer;
    if (!detached) {
        AnswerQuitRequest(message, handler);
        delete message;
    }
    DispatchFinished();
}

void BLooper::AnswerQuitRequest(BMessage* message, BHandler* handler)
{
    // A subclass that handled the request itself may not have answered; the
    // sender waits to learn whether the looper is quitting.
    if (message->what != B_QUIT_REQUESTED || handler != this || !message->IsSourceWaiting())
        return;
    BMessage reply(B_REPLY);
    // fQuitting is true here if the handler called Quit on this thread, and false if it declined.
    reply.AddBool("result", fQuitting);
    message->SendReply(&reply);
}

BHandler* BLooper::HandlerForMessage(BMessage* message) const
{
    int32 target = BMessage::Private(message).Data().delivery.target;
    if (target == kTargetPreferred)
        return fPreferred != nullptr ? fPreferred : const_cast<BLooper*>(this);
    for (BHandler* handler : fHandlers) {
        if (handler->fToken == target)
            return handler;
    }
    return nullptr;
}

void BLooper::DispatchMessage(BMessage* message, BHandler* handler)
{
    if (handler == nullptr)
        handler = this;
    if (message->what == B_QUIT_REQUESTED && handler == this) {
        bool quit = QuitRequested();
        if (message->IsSourceWaiting()) {
            BMessage reply(B_REPLY);
            reply.AddBool("result", quit);
            message->SendReply(&reply);
        }
        if (quit)
            Quit();
        return;
    }
    handler->MessageReceived(message);
}

void BLooper::MessageReceived(BMessage* message)
{
    BHandler::MessageReceived(message);
}

void BLooper::DispatchFinished() {}

BMessage* BLooper::CurrentMessage() const
{
    return fCurrentMessage;
}

BMessage* BLooper::DetachCurrentMessage()
{
    BMessage* message = fCurrentMessage;
    fCurrentMessage = nullptr;
    return message;
}

BMessageQueue* BLooper::MessageQueue() const
{
    return fPort->Queue();
}

bool BLooper::IsMessageWaiting() const
{
    return !fPort->Queue()->IsEmpty();
}

BMessage* BLooper::NextLooperMessage(bigtime_t timeout)
{
    return fPort->Next(timeout);
}

status_t BLooper::WaitForMessageArrival(bigtime_t timeout)
{
    return fPort->WaitForArrival(timeout);
}

bool BLooper::IsQuitting() const
{
    return fQuitting;
}

// #pragma mark - handlers

void BLooper::AddHandler(BHandler* handler)
{
    if (handler == nullptr || handler->Looper() != nullptr)
        return;
    BAutolock_T<BLooper> lock(this);
    fHandlers.push_back(handler);
    handler->fLooper = this;
    handler->fNextHandler = this;
}

bool BLooper::RemoveHandler(BHandler* handler)
{
    if (handler == nullptr || handler == this || handler->Looper() != this)
        return false;
    BAutolock_T<BLooper> lock(this);
    fHandlers.erase(std::remove(fHandlers.begin(), fHandlers.end(), handler), fHandlers.end());
    handler->fLooper = nullptr;
    handler->fNextHandler = nullptr;
    if (fPreferred == handler)
        fPreferred = nullptr;
    return true;
}

int32 BLooper::CountHandlers() const
{
    return (int32)fHandlers.size();
}

BHandler* BLooper::HandlerAt(int32 index) const
{
    if (index < 0 || (size_t)index >= fHandlers.size())
        return nullptr;
    return fHandlers[index];
}

int32 BLooper::IndexOf(BHandler* handler) const
{
    auto found = std::find(fHandlers.begin(), fHandlers.end(), handler);
    return found == fHandlers.end() ? -1 : (int32)(found - fHandlers.begin());
}

BHandler* BLooper::PreferredHandler() const
{
    return fPreferred;
}

void BLooper::SetPreferredHandler(BHandler* handler)
{
    fPreferred = handler != nullptr && handler->Looper() == this ? handler : nullptr;
}

// #pragma mark - running and quitting

thread_id BLooper::Run()
{
    if (fRunCalled.exchange(true))
        return B_ALREADY_RUNNING;
    thread_id thread = spawn_thread(LoopEntry, Name() != nullptr ? Name() : "looper", fPriority, this);
    if (thread < 0) {
        fRunCalled = false;
        return thread;
    }
    fThread = thread;
    HandlerRegistry::Default().SetLooperThread(fToken, thread);
    resume_thread(thread);
    return thread;
}

void BLooper::Quit()
{
    thread_id loop = fThread;
    if (loop < 0) {
        // Nothing dispatches yet, so the looper can end right here.
        fPort->Locker().Lock();
        CloseLooper();
        delete this;
        return;
    }
    if (loop == find_thread(nullptr)) {
        fQuitting = true;
        return;
    }
    EndLoopFromOutside();
}

void BLooper::EndLoopFromOutside()
{
    thread_id loop = fThread;
    std::shared_ptr<LooperPort> port = fPort;
    BLocker& lock = port->Locker();
    int32 held = lock.LockingThread() == find_thread(nullptr) ? lock.CountLocks() : 0;
    BMessage order(B_QUIT_REQUESTED);
    port->Post(CopyForDelivery(order, kTargetQuitLoop, BMessenger()));
    // The loop may need the lock to reach the order; after this `this` may be gone.
    while (held-- > 0)
        lock.Unlock();
    status_t result;
    wait_for_thread(loop, &result);
}

void BLooper::AdoptCallingThread()
{
    fRunCalled = true;
    fThread = find_thread(nullptr);
    HandlerRegistry::Default().SetLooperThread(fToken, fThread);
}

void BLooper::CloseLooper()
{
    // A sender that found the port just before this still gets B_BAD_PORT_ID, because the port
    // itself is closed next.
    HandlerRegistry::Default().CloseLooper(fToken);
    fPort->Close();
}

void BLooper::LoopStarted() {}

void BLooper::LoopEnded() {}

bool BLooper::QuitRequested()
{
    return true;
}

// #pragma mark - locking

bool BLooper::Lock()
{
    return LockWithTimeout(B_INFINITE_TIMEOUT) == B_OK;
}

void BLooper::Unlock()
{
    // Uses fPort directly, unlike LockWithTimeout, so the caller must hold the lock.
    fPort->Unlock();
}

status_t BLooper::LockWithTimeout(bigtime_t timeout)
{
    // Through the registry: a looper that has been deleted is not read, and the
    // port, with its lock, lives on until this thread has stopped waiting on it.
    std::shared_ptr<LooperPort> port = HandlerRegistry::Default().PortOf(this);
    if (!port)
        return B_BAD_VALUE;
    return port->Lock(timeout);
}

thread_id BLooper::LockingThread() const
{
    return fPort->Locker().LockingThread();
}

bool BLooper::IsLocked() const
{
    return fPort->Locker().IsLocked();
}

int32 BLooper::CountLocks() const
{
    return fPort->Locker().CountLocks();
}

thread_id BLooper::Thread() const
{
    return fThread;
}

team_id BLooper::Team() const
{
    return current_team();
}

BLooper* BLooper::LooperForThread(thread_id thread)
{
    return HandlerRegistry::Default().LooperForThread(thread);
}
