/*
 * Addresses a handler by team, looper token and handler token instead of by pointer, and looks the
 * tokens up in HandlerRegistry at each use, so a target that has gone shows up as an error status.
 * The sending methods meet in Post, which prepares a copy of the message and hands it to the
 * target's port. A synchronous send also attaches a shared ReplySlot and waits on it for the
 * answer. Locking a target takes its port's lock and then looks the target up again.
 */
#include "Messenger.h"

#include "Handler.h"
#include "HandlerRegistry.h"
#include "Looper.h"
#include "LooperPort.h"
#include "Message.h"
#include "MessageData.h"
#include "MessagePrivate.h"
#include "OS.h"
#include "ReplySlot.h"

namespace {

// The target a messenger names, if it is this team's and still there; B_BAD_PORT_ID
// for another team's.
status_t find_target(team_id team, int32 looperToken, int32 handlerToken, HandlerRegistry::Target* target)
{
    // Tokens are looked up in this team's own registry, so without this test another team's
    // numbers could match an unrelated local handler.
    if (team != current_team())
        return B_BAD_PORT_ID;
    return HandlerRegistry::Default().FindTarget(looperToken, handlerToken, target);
}

}  // namespace

// The constructor that takes a handler and looper delegates here first, so these values remain
// when its SetTo fails.
BMessenger::BMessenger() : fTeam(-1), fLooperToken(-1), fHandlerToken(kTargetPreferred) {}

BMessenger::BMessenger(const BHandler* handler, const BLooper* looper, status_t* result) : BMessenger()
{
    status_t status = SetTo(handler, looper);
    if (result != nullptr)
        *result = status;
}

BMessenger::BMessenger(int32 looperToken, int32 handlerToken)
    : fTeam(current_team()), fLooperToken(looperToken), fHandlerToken(handlerToken)
{
}

BMessenger::BMessenger(const BMessenger& other) = default;
BMessenger::~BMessenger() = default;
BMessenger& BMessenger::operator=(const BMessenger& other) = default;

bool BMessenger::operator==(const BMessenger& other) const
{
    return fTeam == other.fTeam && fLooperToken == other.fLooperToken && fHandlerToken == other.fHandlerToken;
}

bool BMessenger::operator!=(const BMessenger& other) const
{
    return !(*this == other);
}

status_t BMessenger::SetTo(const BHandler* handler, const BLooper* looper)
{
    // A handler decides the target, and a looper given with it must be the one that owns it. Every
    // error return comes before the first assignment, so a failed call keeps the previous target.
    if (handler != nullptr) {
        BLooper* owner = handler->Looper();
        if (owner == nullptr)
            return B_BAD_HANDLER;
        if (looper != nullptr && looper != owner)
            return B_MISMATCHED_VALUES;
        fLooperToken = owner->fToken;
        fHandlerToken = handler->fToken;
    } else if (looper != nullptr) {
        fLooperToken = looper->fToken;
        // With only a looper given, the message is addressed to no particular handler but to the
        // looper's preferred target.
        fHandlerToken = kTargetPreferred;
    } else {
        return B_BAD_VALUE;
    }
    fTeam = current_team();
    return B_OK;
}

bool BMessenger::IsValid() const
{
    HandlerRegistry::Target target;
    // The answer holds for the moment of the lookup only; the target can go right after it, so
    // senders still have to check their own status.
    return find_target(fTeam, fLooperToken, fHandlerToken, &target) == B_OK;
}

bool BMessenger::IsTargetLocal() const
{
    // Compares teams without a lookup, so this stays true for a local target that no longer
    // exists.
    return fTeam == current_team();
}

team_id BMessenger::Team() const
{
    return fTeam;
}

BHandler* BMessenger::Target(BLooper** looper) const
{
    HandlerRegistry::Target target;
    // After a failed lookup both results come from a fresh Target, not from whatever the lookup
    // may have left in it.
    if (find_target(fTeam, fLooperToken, fHandlerToken, &target) != B_OK)
        target = HandlerRegistry::Target();
    if (looper != nullptr)
        *looper = target.looper;
    return target.handler;
}

bool BMessenger::LockTarget() const
{
    return LockTargetWithTimeout(B_INFINITE_TIMEOUT) == B_OK;
}

status_t BMessenger::LockTargetWithTimeout(bigtime_t timeout) const
{
    HandlerRegistry::Target target;
    status_t status = find_target(fTeam, fLooperToken, fHandlerToken, &target);
    if (status != B_OK)
        return status;
    // A timeout is passed on as such; any other failure to lock is reported as B_BAD_PORT_ID.
    status = target.port->Lock(timeout);
    if (status != B_OK)
        return status == B_TIMED_OUT ? (status_t)B_TIMED_OUT : (status_t)B_BAD_PORT_ID;
    // The target may have gone, or the handler left, while this thread waited.
    HandlerRegistry::Target again;
    status = HandlerRegistry::Default().FindTarget(fLooperToken, fHandlerToken, &again);
    // A different port means that the lock now held belongs to another looper than the tokens
    // name. It is released on each failing path; after B_OK the caller holds it and has to unlock
    // the looper.
    if (status != B_OK || again.port != target.port) {
        target.port->Unlock();
        return status != B_OK ? status : B_BAD_PORT_ID;
    }
    return B_OK;
}

status_t BMessenger::Post(const BMessage& message, const BMessenger& replyTo, std::shared_ptr<ReplySlot> waiter,
                          bool isReply, const BMessage* previous) const
{
    HandlerRegistry::Target target;
    status_t status = find_target(fTeam, fLooperToken, fHandlerToken, &target);
    if (status != B_OK)
        return status;
    BMessage* copy = CopyForDelivery(message, fHandlerToken, replyTo);
    // The delivery details must be complete before the port gets the pointer; nothing here touches
    // the copy after that.
    MessageDelivery& delivery = BMessage::Private(copy).Data().delivery;
    delivery.waiter = std::move(waiter);
    delivery.isReply = isReply;
    // The original is copied because the queued reply can outlast the caller's reference to it.
    if (previous != nullptr)
        delivery.previous.reset(new BMessage(*previous));
    return target.port->Post(copy);
}

status_t BMessenger::SendReplyMessage(const BMessage& reply, const BMessenger& replyTo, const BMessage& original) const
{
    return Post(reply, replyTo, nullptr, true, &original);
}

status_t BMessenger::PostQuitLoop() const
{
    BMessage quit(B_QUIT_REQUESTED);
    HandlerRegistry::Target target;
    // Looks up the looper with kTargetPreferred instead of fHandlerToken, so a handler that has
    // left does not stop the order. The order itself is addressed to kTargetQuitLoop.
    status_t status = HandlerRegistry::Default().FindTarget(fLooperToken, kTargetPreferred, &target);
    if (status != B_OK)
        return status;
    BMessage* order = CopyForDelivery(quit, kTargetQuitLoop, BMessenger());
    return target.port->Post(order);
}

status_t BMessenger::SendMessage(uint32 command, BHandler* replyTo) const
{
    BMessage message(command);
    return SendMessage(&message, replyTo);
}

status_t BMessenger::SendMessage(BMessage* message, BHandler* replyTo, bigtime_t timeout) const
{
    // Stays a default messenger, which names no target, when replyTo is null.
    BMessenger replyAddress;
    if (replyTo != nullptr)
        replyAddress = BMessenger(replyTo);
    return SendMessage(message, replyAddress, timeout);
}

status_t BMessenger::SendMessage(BMessage* message, BMessenger replyTo, bigtime_t /*timeout*/) const
{
    if (message == nullptr)
        return B_BAD_VALUE;
    return Post(*message, replyTo, nullptr, false, nullptr);
}

status_t BMessenger::SendMessage(uint32 command, BMessage* reply) const
{
    BMessage message(command);
    return SendMessage(&message, reply);
}

status_t BMessenger::SendMessage(BMessage* message, BMessage* reply, bigtime_t /*deliveryTimeout*/,
                                 bigtime_t replyTimeout) const
{
    if (message == nullptr || reply == nullptr)
        return B_BAD_VALUE;
    HandlerRegistry::Target target;
    status_t status = find_target(fTeam, fLooperToken, fHandlerToken, &target);
    if (status != B_OK)
        return status;
    // The target's own thread would wait here for a reply that it alone could produce, and so
    // would block itself. A negative thread id is not compared.
    if (target.thread >= 0 && target.thread == find_thread(nullptr))
        return B_MESSAGE_TO_SELF;
    // Shared between this call and the posted message, because either can finish first: after a
    // timeout this call returns while the message may still be queued.
    std::shared_ptr<ReplySlot> waiter = std::make_shared<ReplySlot>();
    // The reply address is left empty, since the answer comes back through the slot.
    status = Post(*message, BMessenger(), waiter, false, nullptr);
    if (status != B_OK)
        return status;
    return waiter->Wait(replyTimeout, reply);
}

thread_id BMessenger::TargetThread() const
{
    HandlerRegistry::Target target;
    // Asks for the looper's preferred target, so the thread is found even when the addressed
    // handler has gone.
    if (find_target(fTeam, fLooperToken, kTargetPreferred, &target) != B_OK)
        return B_BAD_PORT_ID;
    return target.thread;
}
