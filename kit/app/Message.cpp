// BMessage: construction, inspection, delivery state and replies. The fields are
// in MessageFields.cpp, MessageFind.cpp and MessageReplace.cpp, the flat form in
// MessageFlatten.cpp.
#include "Message.h"

#include <cstring>

#include "MessageData.h"
#include "MessagePrivate.h"
#include "Messenger.h"
#include "ReplySlot.h"

// Implements a message's life cycle around the MessageData that each BMessage owns: building,
// copying, inspecting, replying and the end of a delivery. CopyForDelivery makes the copy that
// gets a target and return address; a copy or assignment otherwise moves only what, fields, drop
// and nesting, never delivery state. SendReply then answers through the waiting sender's slot if
// there is one, or else through the return address. The replied flag ties this together: it is set
// before an answer goes out, and the destructor answers B_NO_REPLY where a waiter still has none.
void AnswerUnrepliedSender(MessageDelivery& delivery)
{
    // A sender that waits must not wait for a message that nobody will answer.
    if (delivery.waiter && !delivery.replied) {
        std::unique_ptr<BMessage> noReply(new BMessage(B_NO_REPLY));
        BMessage::Private(noReply.get()).Data().delivery.isReply = true;
        // Set before Deliver, so a second call for the same delivery does nothing.
        delivery.replied = true;
        delivery.waiter->Deliver(std::move(noReply));
    }
}

BMessage* CopyForDelivery(const BMessage& message, int32 target, const BMessenger& returnAddress)
{
    // The copy starts with an empty delivery, so a waiter or reply state of the original does not
    // leak into it. The caller receives a raw pointer and owns the copy.
    BMessage* copy = new BMessage(message);
    MessageDelivery& delivery = BMessage::Private(copy).Data().delivery;
    delivery.target = target;
    delivery.posted = true;
    delivery.returnAddress = returnAddress;
    return copy;
}

void BMessage::Private::SetDropped(BPoint dropPoint, BPoint offset)
{
    MessageDrop& drop = fMessage->fData->drop;
    drop.dropped = true;
    drop.point = dropPoint;
    drop.offset = offset;
}

// Gives the app layer's own functions the live data, not a copy; a change made through the
// reference changes the message.
MessageData& BMessage::Private::Data()
{
    return *fMessage->fData;
}

// #pragma mark - construction

BMessage::BMessage() : what(0), fData(new MessageData) {}

BMessage::BMessage(uint32 command) : what(command), fData(new MessageData) {}

// Delivery is left at its defaults: if the waiter were copied too, destroying any copy would
// answer the sender too early.
BMessage::BMessage(const BMessage& other) : what(other.what), fData(new MessageData)
{
    fData->fields = other.fData->fields;
    fData->drop = other.fData->drop;
    fData->nesting = other.fData->nesting;
}

// Must run while fData is still alive, since the waiter is held in it.
BMessage::~BMessage()
{
    AnswerUnrepliedSender(fData->delivery);
}

BMessage& BMessage::operator=(const BMessage& other)
{
    if (this != &other) {
        what = other.what;
        // Only content is replaced. This message's own delivery stays, so a sender waiting on it
        // can still get its answer after the assignment.
        fData->fields = other.fData->fields;
        fData->drop = other.fData->drop;
        fData->nesting = other.fData->nesting;
    }
    return *this;
}

// #pragma mark - inspection

status_t BMessage::GetInfo(type_code typeRequested, int32 index, char** nameFound, type_code* typeFound,
                           int32* countFound) const
{
    if (index < 0)
        return B_BAD_INDEX;
    int32 matching = 0;
    for (MessageField& field : fData->fields) {
        if (!TypeMatches(typeRequested, field.type))
            continue;
        if (matching++ == index) {
            if (nameFound != nullptr)
                *nameFound = &field.name[0];
            if (typeFound != nullptr)
                *typeFound = field.type;
            if (countFound != nullptr)
                *countFound = (int32)field.values.size();
            return B_OK;
        }
    }
    return matching == 0 ? B_BAD_TYPE : B_BAD_INDEX;
}

status_t BMessage::GetInfo(const char* name, type_code* typeFound, int32* countFound) const
{
    const MessageField* field = FieldNamed(*fData, name);
    if (field == nullptr)
        return B_NAME_NOT_FOUND;
    if (typeFound != nullptr)
        *typeFound = field->type;
    if (countFound != nullptr)
        *countFound = (int32)field->values.size();
    return B_OK;
}

status_t BMessage::GetInfo(const char* name, type_code* typeFound, bool* fixedSize) const
{
    const MessageField* field = FieldNamed(*fData, name);
    if (field == nullptr)
        return B_NAME_NOT_FOUND;
    if (typeFound != nullptr)
        *typeFound = field->type;
    if (fixedSize != nullptr)
        *fixedSize = field->fixedSize;
    return B_OK;
}

int32 BMessage::CountNames(type_code type) const
{
    int32 count = 0;
    for (const MessageField& field : fData->fields)
        count += TypeMatches(type, field.type) ? 1 : 0;
    return count;
}

bool BMessage::IsEmpty() const
{
    return fData->fields.empty();
}

bool BMessage::IsSystem() const
{
    // The platform's own codes are an underscore and three capitals.
    if ((what >> 24) != '_')
        return false;
    // Checks the lower three bytes from high to low, so '_ABC' passes while '_AB1' stops at the
    // last byte.
    for (int shift = 16; shift >= 0; shift -= 8) {
        char c = (char)(what >> shift);
        if (c < 'A' || c > 'Z')
            return false;
    }
    return true;
}

bool BMessage::IsReply() const
{
    return fData->delivery.isReply;
}

status_t BMessage::Rename(const char* oldEntry, const char* newEntry)
{
    if (!IsValidName(oldEntry) || !IsValidName(newEntry))
        return B_BAD_VALUE;
    MessageField* field = FieldNamed(*fData, oldEntry);
    if (field == nullptr)
        return B_NAME_NOT_FOUND;
    if (strcmp(oldEntry, newEntry) != 0 && FieldNamed(*fData, newEntry) != nullptr)
        return B_NAME_IN_USE;
    field->name = newEntry;
    return B_OK;
}

// #pragma mark - delivery and replies

bool BMessage::WasDelivered() const
{
    return fData->delivery.delivered;
}

bool BMessage::IsSourceWaiting() const
{
    const MessageDelivery& delivery = fData->delivery;
    // All three must hold: a sender that waits, no answer so far, and a slot that still reports
    // waiting.
    return delivery.waiter && !delivery.replied && delivery.waiter->IsWaiting();
}

bool BMessage::IsSourceRemote() const
{
    return false;  // every sender lives in this process
}

BMessenger BMessage::ReturnAddress() const
{
    return fData->delivery.returnAddress;
}

const BMessage* BMessage::Previous() const
{
    // The message is owned by this one's delivery, so the pointer is good only while this message
    // lives. It is NULL when no previous message was recorded.
    return fData->delivery.previous.get();
}

bool BMessage::WasDropped() const
{
    return fData->drop.dropped;
}

BPoint BMessage::DropPoint(BPoint* offset) const
{
    if (offset != nullptr)
        *offset = fData->drop.offset;
    return fData->drop.point;
}

status_t BMessage::SendReply(uint32 command, BHandler* replyTo)
{
    BMessage reply(command);
    return SendReply(&reply, replyTo);
}

status_t BMessage::SendReply(BMessage* reply, BHandler* replyTo, bigtime_t /*timeout*/)
{
    if (reply == nullptr)
        return B_BAD_VALUE;
    MessageDelivery& delivery = fData->delivery;
    if (delivery.replied)
        return B_DUPLICATE_REPLY;
    BMessenger replyAddress;
    if (replyTo != nullptr)
        replyAddress = BMessenger(replyTo);

    if (delivery.waiter) {
        std::unique_ptr<BMessage> answer(new BMessage(*reply));
        MessageDelivery& answerDelivery = answer->fData->delivery;
        answerDelivery.isReply = true;
        answerDelivery.returnAddress = replyAddress;
        answerDelivery.previous.reset(new BMessage(*this));
        delivery.replied = true;
        return delivery.waiter->Deliver(std::move(answer));
    }
    if (delivery.returnAddress.IsValid()) {
        delivery.replied = true;
        return delivery.returnAddress.SendReplyMessage(*reply, replyAddress, *this);
    }
    return B_BAD_REPLY;
}

status_t BMessage::SendReply(BMessage* reply, BMessage* replyToReply, bigtime_t sendTimeout, bigtime_t replyTimeout)
{
    if (reply == nullptr || replyToReply == nullptr)
        return B_BAD_VALUE;
    MessageDelivery& delivery = fData->delivery;
    if (delivery.replied)
        return B_DUPLICATE_REPLY;
    if (delivery.waiter || !delivery.returnAddress.IsValid()) {
        // A waiting sender takes its reply and cannot answer it in turn.
        status_t status = SendReply(reply, (BHandler*)nullptr, sendTimeout);
        if (status == B_OK)
            *replyToReply = BMessage(B_NO_REPLY);
        return status;
    }
    delivery.replied = true;
    return delivery.returnAddress.SendMessage(reply, replyToReply, sendTimeout, replyTimeout);
}
