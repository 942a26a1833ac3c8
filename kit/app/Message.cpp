// BMessage: fields, their values and replies. The flat form is in MessageFlatten.cpp.
#include "Message.h"

#include <cstdio>
#include <cstring>

#include "Entry.h"
#include "FlatBuffer.h"
#include "MessageData.h"
#include "MessagePrivate.h"
#include "Messenger.h"
#include "ReplySlot.h"

namespace {

bool IsValidName(const char* name)
{
    return name != NULL && strnlen(name, B_FIELD_NAME_LENGTH + 1) <= B_FIELD_NAME_LENGTH;
}

MessageField* FieldNamed(MessageData& data, const char* name)
{
    if (name == NULL)
        return NULL;
    for (MessageField& field : data.fields) {
        if (field.name == name)
            return &field;
    }
    return NULL;
}

const MessageField* FieldNamed(const MessageData& data, const char* name)
{
    return FieldNamed(const_cast<MessageData&>(data), name);
}

bool TypeMatches(type_code wanted, type_code type)
{
    return wanted == B_ANY_TYPE || wanted == type;
}

status_t FindValue(const MessageData& data, const char* name, type_code type, int32 index,
                   const std::vector<char>** value)
{
    const MessageField* field = FieldNamed(data, name);
    if (field == NULL)
        return B_NAME_NOT_FOUND;
    if (!TypeMatches(type, field->type))
        return B_BAD_TYPE;
    if (index < 0 || (size_t)index >= field->values.size())
        return B_BAD_INDEX;
    *value = &field->values[index];
    return B_OK;
}

status_t AddValue(MessageData& data, const char* name, type_code type, const void* bytes, ssize_t size,
                  bool fixedSize)
{
    if (!IsValidName(name) || size < 0 || (bytes == NULL && size > 0) || type == B_ANY_TYPE)
        return B_BAD_VALUE;
    if (!IsWellFormedValue(type, (const char*)bytes, size, kMaxMessageNesting))
        return B_BAD_VALUE;
    MessageField* field = FieldNamed(data, name);
    if (field != NULL) {
        if (field->type != type)
            return B_BAD_TYPE;
        if (field->fixedSize && field->values[0].size() != (size_t)size)
            return B_BAD_VALUE;
    } else {
        data.fields.push_back(MessageField{name, type, fixedSize, {}});
        field = &data.fields.back();
    }
    const char* start = (const char*)bytes;
    field->values.emplace_back(start, start + size);
    return B_OK;
}

status_t ReplaceValue(MessageData& data, const char* name, type_code type, int32 index, const void* bytes,
                      ssize_t size)
{
    if (size < 0 || (bytes == NULL && size > 0))
        return B_BAD_VALUE;
    MessageField* field = FieldNamed(data, name);
    if (field == NULL)
        return B_NAME_NOT_FOUND;
    if (field->type != type)
        return B_BAD_TYPE;
    if (index < 0 || (size_t)index >= field->values.size())
        return B_BAD_INDEX;
    if ((field->fixedSize && field->values[index].size() != (size_t)size)
        || !IsWellFormedValue(type, (const char*)bytes, size, kMaxMessageNesting))
        return B_BAD_VALUE;
    const char* start = (const char*)bytes;
    field->values[index].assign(start, start + size);
    return B_OK;
}

template <typename T>
status_t FindFixed(const MessageData& data, const char* name, type_code type, int32 index, T* out)
{
    const std::vector<char>* value;
    status_t status = FindValue(data, name, type, index, &value);
    if (status != B_OK)
        return status;
    if (value->size() != sizeof(T))
        return B_BAD_DATA;
    if (out != NULL)
        memcpy(out, value->data(), sizeof(T));
    return B_OK;
}

// entry_ref values: device, directory, whether there is a name, the name, the folder.
void EncodeRef(const entry_ref& ref, std::vector<char>* out)
{
    FlatWriter writer(out);
    writer.UInt64((uint64)ref.device);
    writer.UInt64((uint64)ref.directory);
    writer.UInt8(ref.name != NULL ? 1 : 0);
    size_t nameLength = ref.name != NULL ? strlen(ref.name) : 0;
    writer.UInt32((uint32)nameLength);
    writer.Bytes(ref.name, nameLength);
    writer.UInt32((uint32)ref.folder.size());
    writer.Bytes(ref.folder.data(), ref.folder.size());
}

// Messenger values: team, looper token, handler token.
enum { kMessengerSize = 12 };

bool DecodeRef(const char* data, size_t size, entry_ref* ref)
{
    FlatReader reader(data, size);
    uint64 device, directory;
    uint8 hasName;
    uint32 nameLength, folderLength;
    const char* name;
    const char* folder;
    if (!reader.UInt64(&device) || !reader.UInt64(&directory) || !reader.UInt8(&hasName) || hasName > 1
        || !reader.UInt32(&nameLength) || !reader.Bytes(nameLength, &name) || !reader.UInt32(&folderLength)
        || !reader.Bytes(folderLength, &folder) || reader.Left() != 0)
        return false;
    if ((!hasName && nameLength != 0) || memchr(name, 0, nameLength) != NULL
        || memchr(folder, 0, folderLength) != NULL)
        return false;
    if (ref != NULL) {
        std::string leaf(name, nameLength);
        ref->device = (dev_t)device;
        ref->directory = (ino_t)directory;
        if (ref->set_name(hasName ? leaf.c_str() : NULL) != B_OK)
            return false;
        ref->folder.assign(folder, folderLength);
    }
    return true;
}

}  // namespace

bool IsWellFormedValue(type_code type, const char* data, size_t size, int32 nestingLeft)
{
    switch (type) {
        case B_BOOL_TYPE:
        case B_INT8_TYPE:
        case B_UINT8_TYPE:
            return size == 1;
        case B_INT16_TYPE:
        case B_UINT16_TYPE:
            return size == 2;
        case B_INT32_TYPE:
        case B_UINT32_TYPE:
        case B_FLOAT_TYPE:
            return size == 4;
        case B_INT64_TYPE:
        case B_UINT64_TYPE:
        case B_DOUBLE_TYPE:
        case B_POINTER_TYPE:
        case B_POINT_TYPE:
            return size == 8;
        case B_RECT_TYPE:
            return size == 16;
        case B_MESSENGER_TYPE:
            return size == kMessengerSize;
        case B_STRING_TYPE:
            return size >= 1 && data[size - 1] == '\0';
        case B_REF_TYPE:
            return DecodeRef(data, size, NULL);
        case B_MESSAGE_TYPE: {
            if (nestingLeft <= 0)
                return false;
            BMessage nested;
            return UnflattenMessage(data, size, nestingLeft - 1, &nested) == B_OK;
        }
        default:
            return true;
    }
}

void AnswerUnrepliedSender(MessageDelivery& delivery)
{
    // A sender that waits must not wait for a message that nobody will answer.
    if (delivery.waiter && !delivery.replied) {
        std::unique_ptr<BMessage> noReply(new BMessage(B_NO_REPLY));
        BMessage::Private(noReply.get()).Data().delivery.isReply = true;
        delivery.replied = true;
        delivery.waiter->Deliver(std::move(noReply));
    }
}

BMessage* CopyForDelivery(const BMessage& message, int32 target, const BMessenger& returnAddress)
{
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

MessageData& BMessage::Private::Data()
{
    return *fMessage->fData;
}

// #pragma mark - construction

BMessage::BMessage() : what(0), fData(new MessageData)
{
}

BMessage::BMessage(uint32 command) : what(command), fData(new MessageData)
{
}

BMessage::BMessage(const BMessage& other) : what(other.what), fData(new MessageData)
{
    fData->fields = other.fData->fields;
    fData->drop = other.fData->drop;
    fData->nesting = other.fData->nesting;
}

BMessage::~BMessage()
{
    AnswerUnrepliedSender(fData->delivery);
}

BMessage& BMessage::operator=(const BMessage& other)
{
    if (this != &other) {
        what = other.what;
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
            if (nameFound != NULL)
                *nameFound = &field.name[0];
            if (typeFound != NULL)
                *typeFound = field.type;
            if (countFound != NULL)
                *countFound = (int32)field.values.size();
            return B_OK;
        }
    }
    return matching == 0 ? B_BAD_TYPE : B_BAD_INDEX;
}

status_t BMessage::GetInfo(const char* name, type_code* typeFound, int32* countFound) const
{
    const MessageField* field = FieldNamed(*fData, name);
    if (field == NULL)
        return B_NAME_NOT_FOUND;
    if (typeFound != NULL)
        *typeFound = field->type;
    if (countFound != NULL)
        *countFound = (int32)field->values.size();
    return B_OK;
}

status_t BMessage::GetInfo(const char* name, type_code* typeFound, bool* fixedSize) const
{
    const MessageField* field = FieldNamed(*fData, name);
    if (field == NULL)
        return B_NAME_NOT_FOUND;
    if (typeFound != NULL)
        *typeFound = field->type;
    if (fixedSize != NULL)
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
    if (field == NULL)
        return B_NAME_NOT_FOUND;
    if (strcmp(oldEntry, newEntry) != 0 && FieldNamed(*fData, newEntry) != NULL)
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
    return fData->delivery.previous.get();
}

bool BMessage::WasDropped() const
{
    return fData->drop.dropped;
}

BPoint BMessage::DropPoint(BPoint* offset) const
{
    if (offset != NULL)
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
    if (reply == NULL)
        return B_BAD_VALUE;
    MessageDelivery& delivery = fData->delivery;
    if (delivery.replied)
        return B_DUPLICATE_REPLY;
    BMessenger replyAddress;
    if (replyTo != NULL)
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

status_t BMessage::SendReply(BMessage* reply, BMessage* replyToReply, bigtime_t sendTimeout,
                             bigtime_t replyTimeout)
{
    if (reply == NULL || replyToReply == NULL)
        return B_BAD_VALUE;
    MessageDelivery& delivery = fData->delivery;
    if (delivery.replied)
        return B_DUPLICATE_REPLY;
    if (delivery.waiter || !delivery.returnAddress.IsValid()) {
        // A waiting sender takes its reply and cannot answer it in turn.
        status_t status = SendReply(reply, (BHandler*)NULL, sendTimeout);
        if (status == B_OK)
            *replyToReply = BMessage(B_NO_REPLY);
        return status;
    }
    delivery.replied = true;
    return delivery.returnAddress.SendMessage(reply, replyToReply, sendTimeout, replyTimeout);
}

// #pragma mark - adding

status_t BMessage::AddData(const char* name, type_code type, const void* data, ssize_t numBytes,
                           bool isFixedSize, int32 /*count*/)
{
    status_t status = AddValue(*fData, name, type, data, numBytes, isFixedSize);
    if (status == B_OK && type == B_MESSAGE_TYPE) {
        BMessage nested;
        if (nested.Unflatten((const char*)data, numBytes) == B_OK)
            fData->nesting = max_c(fData->nesting, nested.fData->nesting + 1);
    }
    return status;
}

status_t BMessage::AddRect(const char* name, BRect rect)
{
    float values[4] = {rect.left, rect.top, rect.right, rect.bottom};
    return AddValue(*fData, name, B_RECT_TYPE, values, sizeof(values), true);
}

status_t BMessage::AddPoint(const char* name, BPoint point)
{
    float values[2] = {point.x, point.y};
    return AddValue(*fData, name, B_POINT_TYPE, values, sizeof(values), true);
}

status_t BMessage::AddString(const char* name, const char* string)
{
    if (string == NULL)
        return B_BAD_VALUE;
    return AddValue(*fData, name, B_STRING_TYPE, string, strlen(string) + 1, false);
}

status_t BMessage::AddInt8(const char* name, int8 value)
{
    return AddValue(*fData, name, B_INT8_TYPE, &value, sizeof(value), true);
}

status_t BMessage::AddUInt8(const char* name, uint8 value)
{
    return AddValue(*fData, name, B_UINT8_TYPE, &value, sizeof(value), true);
}

status_t BMessage::AddInt16(const char* name, int16 value)
{
    return AddValue(*fData, name, B_INT16_TYPE, &value, sizeof(value), true);
}

status_t BMessage::AddUInt16(const char* name, uint16 value)
{
    return AddValue(*fData, name, B_UINT16_TYPE, &value, sizeof(value), true);
}

status_t BMessage::AddInt32(const char* name, int32 value)
{
    return AddValue(*fData, name, B_INT32_TYPE, &value, sizeof(value), true);
}

status_t BMessage::AddUInt32(const char* name, uint32 value)
{
    return AddValue(*fData, name, B_UINT32_TYPE, &value, sizeof(value), true);
}

status_t BMessage::AddInt64(const char* name, int64 value)
{
    return AddValue(*fData, name, B_INT64_TYPE, &value, sizeof(value), true);
}

status_t BMessage::AddUInt64(const char* name, uint64 value)
{
    return AddValue(*fData, name, B_UINT64_TYPE, &value, sizeof(value), true);
}

status_t BMessage::AddBool(const char* name, bool value)
{
    uint8 byte = value ? 1 : 0;
    return AddValue(*fData, name, B_BOOL_TYPE, &byte, 1, true);
}

status_t BMessage::AddFloat(const char* name, float value)
{
    return AddValue(*fData, name, B_FLOAT_TYPE, &value, sizeof(value), true);
}

status_t BMessage::AddDouble(const char* name, double value)
{
    return AddValue(*fData, name, B_DOUBLE_TYPE, &value, sizeof(value), true);
}

status_t BMessage::AddPointer(const char* name, const void* pointer)
{
    uint64 value = (uint64)(uintptr_t)pointer;
    return AddValue(*fData, name, B_POINTER_TYPE, &value, sizeof(value), true);
}

status_t BMessage::AddMessenger(const char* name, BMessenger messenger)
{
    int32 values[3] = {messenger.fTeam, messenger.fLooperToken, messenger.fHandlerToken};
    return AddValue(*fData, name, B_MESSENGER_TYPE, values, sizeof(values), true);
}

status_t BMessage::AddRef(const char* name, const entry_ref* ref)
{
    if (ref == NULL)
        return B_BAD_VALUE;
    std::vector<char> bytes;
    EncodeRef(*ref, &bytes);
    return AddValue(*fData, name, B_REF_TYPE, bytes.data(), bytes.size(), false);
}

status_t BMessage::AddMessage(const char* name, const BMessage* message)
{
    if (message == NULL || message->fData->nesting + 1 > kMaxMessageNesting)
        return B_BAD_VALUE;
    std::vector<char> bytes;
    FlattenMessage(*message, &bytes);
    status_t status = AddValue(*fData, name, B_MESSAGE_TYPE, bytes.data(), bytes.size(), false);
    if (status == B_OK)
        fData->nesting = max_c(fData->nesting, message->fData->nesting + 1);
    return status;
}

// #pragma mark - removing

status_t BMessage::RemoveData(const char* name, int32 index)
{
    MessageField* field = FieldNamed(*fData, name);
    if (field == NULL)
        return B_NAME_NOT_FOUND;
    if (index < 0 || (size_t)index >= field->values.size())
        return B_BAD_INDEX;
    field->values.erase(field->values.begin() + index);
    if (field->values.empty())
        return RemoveName(name);
    return B_OK;
}

status_t BMessage::RemoveName(const char* name)
{
    MessageField* field = FieldNamed(*fData, name);
    if (field == NULL)
        return B_NAME_NOT_FOUND;
    fData->fields.erase(fData->fields.begin() + (field - fData->fields.data()));
    return B_OK;
}

status_t BMessage::MakeEmpty()
{
    fData->fields.clear();
    fData->nesting = 0;
    return B_OK;
}

// #pragma mark - finding

status_t BMessage::FindRect(const char* name, BRect* rect) const
{
    return FindRect(name, 0, rect);
}

status_t BMessage::FindRect(const char* name, int32 index, BRect* rect) const
{
    float values[4];
    status_t status = FindFixed(*fData, name, B_RECT_TYPE, index, &values);
    if (status == B_OK && rect != NULL)
        rect->Set(values[0], values[1], values[2], values[3]);
    return status;
}

status_t BMessage::FindPoint(const char* name, BPoint* point) const
{
    return FindPoint(name, 0, point);
}

status_t BMessage::FindPoint(const char* name, int32 index, BPoint* point) const
{
    float values[2];
    status_t status = FindFixed(*fData, name, B_POINT_TYPE, index, &values);
    if (status == B_OK && point != NULL)
        point->Set(values[0], values[1]);
    return status;
}

status_t BMessage::FindString(const char* name, const char** string) const
{
    return FindString(name, 0, string);
}

status_t BMessage::FindString(const char* name, int32 index, const char** string) const
{
    const std::vector<char>* value;
    status_t status = FindValue(*fData, name, B_STRING_TYPE, index, &value);
    if (status == B_OK && string != NULL)
        *string = value->data();
    return status;
}

#define VISTREL_FIND_FIXED(Name, Type, code)                                                  \
    status_t BMessage::Find##Name(const char* name, Type* value) const                         \
    {                                                                                          \
        return FindFixed(*fData, name, code, 0, value);                                        \
    }                                                                                          \
    status_t BMessage::Find##Name(const char* name, int32 index, Type* value) const            \
    {                                                                                          \
        return FindFixed(*fData, name, code, index, value);                                    \
    }

VISTREL_FIND_FIXED(Int8, int8, B_INT8_TYPE)
VISTREL_FIND_FIXED(UInt8, uint8, B_UINT8_TYPE)
VISTREL_FIND_FIXED(Int16, int16, B_INT16_TYPE)
VISTREL_FIND_FIXED(UInt16, uint16, B_UINT16_TYPE)
VISTREL_FIND_FIXED(Int32, int32, B_INT32_TYPE)
VISTREL_FIND_FIXED(UInt32, uint32, B_UINT32_TYPE)
VISTREL_FIND_FIXED(Int64, int64, B_INT64_TYPE)
VISTREL_FIND_FIXED(UInt64, uint64, B_UINT64_TYPE)
VISTREL_FIND_FIXED(Float, float, B_FLOAT_TYPE)
VISTREL_FIND_FIXED(Double, double, B_DOUBLE_TYPE)
#undef VISTREL_FIND_FIXED

status_t BMessage::FindBool(const char* name, bool* value) const
{
    return FindBool(name, 0, value);
}

status_t BMessage::FindBool(const char* name, int32 index, bool* value) const
{
    uint8 byte;
    status_t status = FindFixed(*fData, name, B_BOOL_TYPE, index, &byte);
    if (status == B_OK && value != NULL)
        *value = byte != 0;
    return status;
}

status_t BMessage::FindPointer(const char* name, void** pointer) const
{
    return FindPointer(name, 0, pointer);
}

status_t BMessage::FindPointer(const char* name, int32 index, void** pointer) const
{
    uint64 value;
    status_t status = FindFixed(*fData, name, B_POINTER_TYPE, index, &value);
    if (status == B_OK && pointer != NULL)
        *pointer = (void*)(uintptr_t)value;
    return status;
}

status_t BMessage::FindMessenger(const char* name, BMessenger* messenger) const
{
    return FindMessenger(name, 0, messenger);
}

status_t BMessage::FindMessenger(const char* name, int32 index, BMessenger* messenger) const
{
    int32 values[3];
    status_t status = FindFixed(*fData, name, B_MESSENGER_TYPE, index, &values);
    if (status == B_OK && messenger != NULL) {
        messenger->fTeam = values[0];
        messenger->fLooperToken = values[1];
        messenger->fHandlerToken = values[2];
    }
    return status;
}

status_t BMessage::FindRef(const char* name, entry_ref* ref) const
{
    return FindRef(name, 0, ref);
}

status_t BMessage::FindRef(const char* name, int32 index, entry_ref* ref) const
{
    const std::vector<char>* value;
    status_t status = FindValue(*fData, name, B_REF_TYPE, index, &value);
    if (status != B_OK)
        return status;
    entry_ref found;
    if (!DecodeRef(value->data(), value->size(), &found))
        return B_BAD_DATA;
    if (ref != NULL)
        *ref = found;
    return B_OK;
}

status_t BMessage::FindMessage(const char* name, BMessage* message) const
{
    return FindMessage(name, 0, message);
}

status_t BMessage::FindMessage(const char* name, int32 index, BMessage* message) const
{
    const std::vector<char>* value;
    status_t status = FindValue(*fData, name, B_MESSAGE_TYPE, index, &value);
    if (status != B_OK || message == NULL)
        return status;
    return message->Unflatten(value->data(), value->size());
}

status_t BMessage::FindData(const char* name, type_code type, const void** data, ssize_t* numBytes) const
{
    return FindData(name, type, 0, data, numBytes);
}

status_t BMessage::FindData(const char* name, type_code type, int32 index, const void** data,
                            ssize_t* numBytes) const
{
    const std::vector<char>* value;
    status_t status = FindValue(*fData, name, type, index, &value);
    if (status != B_OK)
        return status;
    if (data != NULL)
        *data = value->data();
    if (numBytes != NULL)
        *numBytes = (ssize_t)value->size();
    return B_OK;
}

// #pragma mark - replacing

status_t BMessage::ReplaceRect(const char* name, BRect rect)
{
    return ReplaceRect(name, 0, rect);
}

status_t BMessage::ReplaceRect(const char* name, int32 index, BRect rect)
{
    float values[4] = {rect.left, rect.top, rect.right, rect.bottom};
    return ReplaceValue(*fData, name, B_RECT_TYPE, index, values, sizeof(values));
}

status_t BMessage::ReplacePoint(const char* name, BPoint point)
{
    return ReplacePoint(name, 0, point);
}

status_t BMessage::ReplacePoint(const char* name, int32 index, BPoint point)
{
    float values[2] = {point.x, point.y};
    return ReplaceValue(*fData, name, B_POINT_TYPE, index, values, sizeof(values));
}

status_t BMessage::ReplaceString(const char* name, const char* string)
{
    return ReplaceString(name, 0, string);
}

status_t BMessage::ReplaceString(const char* name, int32 index, const char* string)
{
    if (string == NULL)
        return B_BAD_VALUE;
    return ReplaceValue(*fData, name, B_STRING_TYPE, index, string, strlen(string) + 1);
}

status_t BMessage::ReplaceInt8(const char* name, int8 value)
{
    return ReplaceInt8(name, 0, value);
}

status_t BMessage::ReplaceInt8(const char* name, int32 index, int8 value)
{
    return ReplaceValue(*fData, name, B_INT8_TYPE, index, &value, sizeof(value));
}

status_t BMessage::ReplaceUInt8(const char* name, uint8 value)
{
    return ReplaceValue(*fData, name, B_UINT8_TYPE, 0, &value, sizeof(value));
}

status_t BMessage::ReplaceInt16(const char* name, int16 value)
{
    return ReplaceValue(*fData, name, B_INT16_TYPE, 0, &value, sizeof(value));
}

status_t BMessage::ReplaceInt32(const char* name, int32 value)
{
    return ReplaceInt32(name, 0, value);
}

status_t BMessage::ReplaceInt32(const char* name, int32 index, int32 value)
{
    return ReplaceValue(*fData, name, B_INT32_TYPE, index, &value, sizeof(value));
}

status_t BMessage::ReplaceUInt32(const char* name, uint32 value)
{
    return ReplaceValue(*fData, name, B_UINT32_TYPE, 0, &value, sizeof(value));
}

status_t BMessage::ReplaceInt64(const char* name, int64 value)
{
    return ReplaceInt64(name, 0, value);
}

status_t BMessage::ReplaceInt64(const char* name, int32 index, int64 value)
{
    return ReplaceValue(*fData, name, B_INT64_TYPE, index, &value, sizeof(value));
}

status_t BMessage::ReplaceBool(const char* name, bool value)
{
    return ReplaceBool(name, 0, value);
}

status_t BMessage::ReplaceBool(const char* name, int32 index, bool value)
{
    uint8 byte = value ? 1 : 0;
    return ReplaceValue(*fData, name, B_BOOL_TYPE, index, &byte, 1);
}

status_t BMessage::ReplaceFloat(const char* name, float value)
{
    return ReplaceFloat(name, 0, value);
}

status_t BMessage::ReplaceFloat(const char* name, int32 index, float value)
{
    return ReplaceValue(*fData, name, B_FLOAT_TYPE, index, &value, sizeof(value));
}

status_t BMessage::ReplaceDouble(const char* name, double value)
{
    return ReplaceDouble(name, 0, value);
}

status_t BMessage::ReplaceDouble(const char* name, int32 index, double value)
{
    return ReplaceValue(*fData, name, B_DOUBLE_TYPE, index, &value, sizeof(value));
}

status_t BMessage::ReplacePointer(const char* name, const void* pointer)
{
    return ReplacePointer(name, 0, pointer);
}

status_t BMessage::ReplacePointer(const char* name, int32 index, const void* pointer)
{
    uint64 value = (uint64)(uintptr_t)pointer;
    return ReplaceValue(*fData, name, B_POINTER_TYPE, index, &value, sizeof(value));
}

status_t BMessage::ReplaceRef(const char* name, const entry_ref* ref)
{
    return ReplaceRef(name, 0, ref);
}

status_t BMessage::ReplaceRef(const char* name, int32 index, const entry_ref* ref)
{
    if (ref == NULL)
        return B_BAD_VALUE;
    std::vector<char> bytes;
    EncodeRef(*ref, &bytes);
    return ReplaceValue(*fData, name, B_REF_TYPE, index, bytes.data(), bytes.size());
}

status_t BMessage::ReplaceMessage(const char* name, const BMessage* message)
{
    return ReplaceMessage(name, 0, message);
}

status_t BMessage::ReplaceMessage(const char* name, int32 index, const BMessage* message)
{
    if (message == NULL || message->fData->nesting + 1 > kMaxMessageNesting)
        return B_BAD_VALUE;
    std::vector<char> bytes;
    FlattenMessage(*message, &bytes);
    status_t status = ReplaceValue(*fData, name, B_MESSAGE_TYPE, index, bytes.data(), bytes.size());
    if (status == B_OK)
        fData->nesting = max_c(fData->nesting, message->fData->nesting + 1);
    return status;
}

status_t BMessage::ReplaceData(const char* name, type_code type, const void* data, ssize_t numBytes)
{
    return ReplaceData(name, type, 0, data, numBytes);
}

status_t BMessage::ReplaceData(const char* name, type_code type, int32 index, const void* data,
                               ssize_t numBytes)
{
    status_t status = ReplaceValue(*fData, name, type, index, data, numBytes);
    if (status == B_OK && type == B_MESSAGE_TYPE) {
        BMessage nested;
        if (nested.Unflatten((const char*)data, numBytes) == B_OK)
            fData->nesting = max_c(fData->nesting, nested.fData->nesting + 1);
    }
    return status;
}

// #pragma mark - presence and defaults

bool BMessage::HasData(const char* name, type_code type, int32 index) const
{
    const std::vector<char>* value;
    return FindValue(*fData, name, type, index, &value) == B_OK;
}

bool BMessage::HasRect(const char* name, int32 index) const { return HasData(name, B_RECT_TYPE, index); }
bool BMessage::HasPoint(const char* name, int32 index) const { return HasData(name, B_POINT_TYPE, index); }
bool BMessage::HasString(const char* name, int32 index) const { return HasData(name, B_STRING_TYPE, index); }
bool BMessage::HasInt8(const char* name, int32 index) const { return HasData(name, B_INT8_TYPE, index); }
bool BMessage::HasInt16(const char* name, int32 index) const { return HasData(name, B_INT16_TYPE, index); }
bool BMessage::HasInt32(const char* name, int32 index) const { return HasData(name, B_INT32_TYPE, index); }
bool BMessage::HasInt64(const char* name, int32 index) const { return HasData(name, B_INT64_TYPE, index); }
bool BMessage::HasBool(const char* name, int32 index) const { return HasData(name, B_BOOL_TYPE, index); }
bool BMessage::HasFloat(const char* name, int32 index) const { return HasData(name, B_FLOAT_TYPE, index); }
bool BMessage::HasDouble(const char* name, int32 index) const { return HasData(name, B_DOUBLE_TYPE, index); }
bool BMessage::HasPointer(const char* name, int32 index) const { return HasData(name, B_POINTER_TYPE, index); }
bool BMessage::HasMessenger(const char* name, int32 index) const
{
    return HasData(name, B_MESSENGER_TYPE, index);
}
bool BMessage::HasRef(const char* name, int32 index) const { return HasData(name, B_REF_TYPE, index); }
bool BMessage::HasMessage(const char* name, int32 index) const { return HasData(name, B_MESSAGE_TYPE, index); }

BRect BMessage::FindRect(const char* name, int32 index) const
{
    BRect rect;
    FindRect(name, index, &rect);
    return rect;
}

const char* BMessage::FindString(const char* name, int32 index) const
{
    const char* string = NULL;
    FindString(name, index, &string);
    return string;
}

int32 BMessage::FindInt32(const char* name, int32 index) const
{
    int32 value = 0;
    FindInt32(name, index, &value);
    return value;
}

bool BMessage::FindBool(const char* name, int32 index) const
{
    bool value = false;
    FindBool(name, index, &value);
    return value;
}

float BMessage::FindFloat(const char* name, int32 index) const
{
    float value = 0;
    FindFloat(name, index, &value);
    return value;
}
