/*
 * Passes one reply from the answering thread to the waiting one, with the flags and the stored
 * message guarded by a single mutex. Deliver stores the reply and wakes Wait, which copies it into
 * the caller's message.
 */
#include "ReplySlot.h"

#include <chrono>

#include "Message.h"
#include "MessageData.h"
#include "MessagePrivate.h"

ReplySlot::ReplySlot() : fAnswered(false), fAbandoned(false) {}

ReplySlot::~ReplySlot() {}

status_t ReplySlot::Deliver(std::unique_ptr<BMessage> reply)
{
    std::lock_guard<std::mutex> guard(fMutex);
    if (fAnswered)
        return B_DUPLICATE_REPLY;
    if (fAbandoned)
        return B_BAD_PORT_ID;
    fReply = std::move(reply);
    fAnswered = true;
    fSettled.notify_all();
    return B_OK;
}

bool ReplySlot::IsWaiting() const
{
    std::lock_guard<std::mutex> guard(fMutex);
    return !fAnswered && !fAbandoned;
}

status_t ReplySlot::Wait(bigtime_t timeout, BMessage* reply)
{
    std::unique_lock<std::mutex> lock(fMutex);
    auto answered = [this] { return fAnswered; };
    // The predicate also covers a reply that came before the wait began. A negative timeout counts
    // as 0.
    if (timeout >= kEndlessTimeout)
        fSettled.wait(lock, answered);
    else if (!fSettled.wait_for(lock, std::chrono::microseconds(max_c<bigtime_t>(timeout, 0)), answered)) {
        fAbandoned = true;
        return B_TIMED_OUT;
    }
    *reply = *fReply;
    MessageDelivery& delivery = BMessage::Private(reply).Data().delivery;
    MessageDelivery& answer = BMessage::Private(fReply.get()).Data().delivery;
    // Needs the old delivery data, so it comes before the assignment that clears them.
    AnswerUnrepliedSender(delivery);
    delivery = MessageDelivery();
    delivery.isReply = true;
    delivery.delivered = true;
    delivery.returnAddress = answer.returnAddress;
    delivery.previous = std::move(answer.previous);
    fReply.reset();
    return B_OK;
}
