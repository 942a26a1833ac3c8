// BMessage: replacing values in place.
#include "Message.h"

#include <cstring>

#include "MessageData.h"
#include "MessagePrivate.h"
#include "Messenger.h"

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
    if (string == nullptr)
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
    if (ref == nullptr)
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
    if (message == nullptr || message->fData->nesting + 1 > kMaxMessageNesting
        || FlattenedMessageSize(*message) > UINT32_MAX)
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

status_t BMessage::ReplaceData(const char* name, type_code type, int32 index, const void* data, ssize_t numBytes)
{
    status_t status = ReplaceValue(*fData, name, type, index, data, numBytes);
    if (status == B_OK && type == B_MESSAGE_TYPE) {
        BMessage nested;
        if (nested.Unflatten((const char*)data, numBytes) == B_OK)
            fData->nesting = max_c(fData->nesting, nested.fData->nesting + 1);
    }
    return status;
}
