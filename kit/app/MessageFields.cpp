// BMessage's field store: checking, adding and removing values, and the byte
// forms of entry refs and messengers inside fields.
#include "Message.h"

#include <cstring>

#include "Entry.h"
#include "FlatBuffer.h"
#include "MessageData.h"
#include "MessagePrivate.h"
#include "Messenger.h"

bool IsValidName(const char* name)
{
    return name != nullptr && strnlen(name, B_FIELD_NAME_LENGTH + 1) <= B_FIELD_NAME_LENGTH;
}

MessageField* FieldNamed(MessageData& data, const char* name)
{
    if (name == nullptr)
        return nullptr;
    for (MessageField& field : data.fields) {
        if (field.name == name)
            return &field;
    }
    return nullptr;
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
    if (field == nullptr)
        return B_NAME_NOT_FOUND;
    if (!TypeMatches(type, field->type))
        return B_BAD_TYPE;
    if (index < 0 || (size_t)index >= field->values.size())
        return B_BAD_INDEX;
    *value = &field->values[index];
    return B_OK;
}

status_t AddValue(MessageData& data, const char* name, type_code type, const void* bytes, ssize_t size, bool fixedSize)
{
    if (!IsValidName(name) || size < 0 || (uint64)size > UINT32_MAX || (bytes == nullptr && size > 0)
        || type == B_ANY_TYPE)
        return B_BAD_VALUE;
    if (!IsWellFormedValue(type, (const char*)bytes, size, kMaxMessageNesting))
        return B_BAD_VALUE;
    MessageField* field = FieldNamed(data, name);
    if (field != nullptr) {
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

status_t ReplaceValue(MessageData& data, const char* name, type_code type, int32 index, const void* bytes, ssize_t size)
{
    if (size < 0 || (bytes == nullptr && size > 0))
        return B_BAD_VALUE;
    MessageField* field = FieldNamed(data, name);
    if (field == nullptr)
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

// entry_ref values: device, directory, whether there is a name, the name, the folder.
void EncodeRef(const entry_ref& ref, std::vector<char>* out)
{
    FlatWriter writer(out);
    writer.UInt64((uint64)ref.device);
    writer.UInt64((uint64)ref.directory);
    writer.UInt8(ref.name != nullptr ? 1 : 0);
    size_t nameLength = ref.name != nullptr ? strlen(ref.name) : 0;
    writer.UInt32((uint32)nameLength);
    writer.Bytes(ref.name, nameLength);
    writer.UInt32((uint32)ref.folder.size());
    writer.Bytes(ref.folder.data(), ref.folder.size());
}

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
    if ((!hasName && nameLength != 0) || memchr(name, 0, nameLength) != nullptr
        || memchr(folder, 0, folderLength) != nullptr)
        return false;
    if (ref != nullptr) {
        std::string leaf(name, nameLength);
        ref->device = (dev_t)device;
        ref->directory = (ino_t)directory;
        if (ref->set_name(hasName ? leaf.c_str() : nullptr) != B_OK)
            return false;
        ref->folder.assign(folder, folderLength);
    }
    return true;
}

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
            return DecodeRef(data, size, nullptr);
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

// #pragma mark - adding

status_t BMessage::AddData(const char* name, type_code type, const void* data, ssize_t numBytes, bool isFixedSize,
                           int32 /*count*/)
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
    if (string == nullptr)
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
    if (ref == nullptr)
        return B_BAD_VALUE;
    std::vector<char> bytes;
    EncodeRef(*ref, &bytes);
    return AddValue(*fData, name, B_REF_TYPE, bytes.data(), bytes.size(), false);
}

status_t BMessage::AddMessage(const char* name, const BMessage* message)
{
    if (message == nullptr || message->fData->nesting + 1 > kMaxMessageNesting
        || FlattenedMessageSize(*message) > UINT32_MAX)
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
    if (field == nullptr)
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
    if (field == nullptr)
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
