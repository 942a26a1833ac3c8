// BMessage: finding values, their presence, and the finders with defaults.
#include "Message.h"

#include <cstring>

#include "Entry.h"
#include "MessageData.h"
#include "MessagePrivate.h"
#include "Messenger.h"

// #pragma mark - finding

status_t BMessage::FindRect(const char* name, BRect* rect) const
{
    return FindRect(name, 0, rect);
}

status_t BMessage::FindRect(const char* name, int32 index, BRect* rect) const
{
    float values[4];
    status_t status = FindFixed(*fData, name, B_RECT_TYPE, index, &values);
    if (status == B_OK && rect != nullptr)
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
    if (status == B_OK && point != nullptr)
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
    if (status == B_OK && string != nullptr)
        *string = value->data();
    return status;
}

#define VISTREL_FIND_FIXED(Name, Type, code)                                        \
    status_t BMessage::Find##Name(const char* name, Type* value) const              \
    {                                                                               \
        return FindFixed(*fData, name, code, 0, value);                             \
    }                                                                               \
    status_t BMessage::Find##Name(const char* name, int32 index, Type* value) const \
    {                                                                               \
        return FindFixed(*fData, name, code, index, value);                         \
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
    if (status == B_OK && value != nullptr)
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
    if (status == B_OK && pointer != nullptr)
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
    if (status == B_OK && messenger != nullptr) {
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
    if (ref != nullptr)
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
    if (status != B_OK || message == nullptr)
        return status;
    return message->Unflatten(value->data(), value->size());
}

status_t BMessage::FindData(const char* name, type_code type, const void** data, ssize_t* numBytes) const
{
    return FindData(name, type, 0, data, numBytes);
}

status_t BMessage::FindData(const char* name, type_code type, int32 index, const void** data, ssize_t* numBytes) const
{
    const std::vector<char>* value;
    status_t status = FindValue(*fData, name, type, index, &value);
    if (status != B_OK)
        return status;
    if (data != nullptr)
        *data = value->data();
    if (numBytes != nullptr)
        *numBytes = (ssize_t)value->size();
    return B_OK;
}

// #pragma mark - presence and defaults

bool BMessage::HasData(const char* name, type_code type, int32 index) const
{
    const std::vector<char>* value;
    return FindValue(*fData, name, type, index, &value) == B_OK;
}

bool BMessage::HasRect(const char* name, int32 index) const
{
    return HasData(name, B_RECT_TYPE, index);
}
bool BMessage::HasPoint(const char* name, int32 index) const
{
    return HasData(name, B_POINT_TYPE, index);
}
bool BMessage::HasString(const char* name, int32 index) const
{
    return HasData(name, B_STRING_TYPE, index);
}
bool BMessage::HasInt8(const char* name, int32 index) const
{
    return HasData(name, B_INT8_TYPE, index);
}
bool BMessage::HasInt16(const char* name, int32 index) const
{
    return HasData(name, B_INT16_TYPE, index);
}
bool BMessage::HasInt32(const char* name, int32 index) const
{
    return HasData(name, B_INT32_TYPE, index);
}
bool BMessage::HasInt64(const char* name, int32 index) const
{
    return HasData(name, B_INT64_TYPE, index);
}
bool BMessage::HasBool(const char* name, int32 index) const
{
    return HasData(name, B_BOOL_TYPE, index);
}
bool BMessage::HasFloat(const char* name, int32 index) const
{
    return HasData(name, B_FLOAT_TYPE, index);
}
bool BMessage::HasDouble(const char* name, int32 index) const
{
    return HasData(name, B_DOUBLE_TYPE, index);
}
bool BMessage::HasPointer(const char* name, int32 index) const
{
    return HasData(name, B_POINTER_TYPE, index);
}
bool BMessage::HasMessenger(const char* name, int32 index) const
{
    return HasData(name, B_MESSENGER_TYPE, index);
}
bool BMessage::HasRef(const char* name, int32 index) const
{
    return HasData(name, B_REF_TYPE, index);
}
bool BMessage::HasMessage(const char* name, int32 index) const
{
    return HasData(name, B_MESSAGE_TYPE, index);
}

BRect BMessage::FindRect(const char* name, int32 index) const
{
    BRect rect;
    FindRect(name, index, &rect);
    return rect;
}

const char* BMessage::FindString(const char* name, int32 index) const
{
    const char* string = nullptr;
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
