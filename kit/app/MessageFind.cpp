// BMessage: finding values, their presence, and the finders with defaults.
#include "Message.h"

#include <cstring>

#include "Entry.h"
#include "MessageData.h"
#include "MessageFieldFormats.h"
#include "MessagePrivate.h"
#include "Messenger.h"

// #pragma mark - finding

#define VISTREL_FIND(Name, Value, Format)                                            \
    status_t BMessage::Find##Name(const char* name, Value* value) const              \
    {                                                                                \
        return FindField<Format>(*fData, name, 0, value);                            \
    }                                                                                \
    status_t BMessage::Find##Name(const char* name, int32 index, Value* value) const \
    {                                                                                \
        return FindField<Format>(*fData, name, index, value);                        \
    }

// Each line defines two finders: one taking an index, and one without that stands for index 0. The
// format decides which stored type is accepted and how its bytes become the value.
VISTREL_FIND(Rect, BRect, RectFormat)
VISTREL_FIND(Point, BPoint, PointFormat)
VISTREL_FIND(String, const char*, StringFormat)
VISTREL_FIND(Int8, int8, Int8Format)
VISTREL_FIND(UInt8, uint8, UInt8Format)
VISTREL_FIND(Int16, int16, Int16Format)
VISTREL_FIND(UInt16, uint16, UInt16Format)
VISTREL_FIND(Int32, int32, Int32Format)
VISTREL_FIND(UInt32, uint32, UInt32Format)
VISTREL_FIND(Int64, int64, Int64Format)
VISTREL_FIND(UInt64, uint64, UInt64Format)
VISTREL_FIND(Float, float, FloatFormat)
VISTREL_FIND(Double, double, DoubleFormat)
VISTREL_FIND(Bool, bool, BoolFormat)
VISTREL_FIND(Pointer, void*, PointerFormat)
VISTREL_FIND(Messenger, BMessenger, MessengerFormat)
VISTREL_FIND(Ref, entry_ref, RefFormat)
#undef VISTREL_FIND

status_t BMessage::FindMessage(const char* name, BMessage* message) const
{
    return FindMessage(name, 0, message);
}

// The stored bytes are unflattened into the caller's object, so it becomes an independent copy and
// changing it does not alter this message. A null message only asks whether the value exists. If
// unflattening fails, the caller's message keeps its old content.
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

// Hands out a pointer into the store, not a copy, so it must not be used after the field is
// changed or removed or the message is destroyed. Either output may be null, and neither is
// written on failure. B_ANY_TYPE finds the value whatever its type.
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
    // FindValue needs somewhere to put its result, but only the status matters here. With
    // B_ANY_TYPE this asks just for the name and index.
    const std::vector<char>* value;
    return FindValue(*fData, name, type, index, &value) == B_OK;
}

#define VISTREL_HAS(Name, code)                                   \
    bool BMessage::Has##Name(const char* name, int32 index) const \
    {                                                             \
        return HasData(name, code, index);                        \
    }

// The type must match exactly: for a field of B_INT64_TYPE, HasInt32 is false although the name
// exists.
VISTREL_HAS(Rect, B_RECT_TYPE)
VISTREL_HAS(Point, B_POINT_TYPE)
VISTREL_HAS(String, B_STRING_TYPE)
VISTREL_HAS(Int8, B_INT8_TYPE)
VISTREL_HAS(Int16, B_INT16_TYPE)
VISTREL_HAS(Int32, B_INT32_TYPE)
VISTREL_HAS(Int64, B_INT64_TYPE)
VISTREL_HAS(Bool, B_BOOL_TYPE)
VISTREL_HAS(Float, B_FLOAT_TYPE)
VISTREL_HAS(Double, B_DOUBLE_TYPE)
VISTREL_HAS(Pointer, B_POINTER_TYPE)
VISTREL_HAS(Messenger, B_MESSENGER_TYPE)
VISTREL_HAS(Ref, B_REF_TYPE)
VISTREL_HAS(Message, B_MESSAGE_TYPE)
#undef VISTREL_HAS

BRect BMessage::FindRect(const char* name, int32 index) const
{
    // The last argument is the fallback. These finders report no status, so a caller who must tell
    // a missing value from a stored one equal to the fallback should use HasRect or the finder
    // that returns a status.
    return FindOr<RectFormat>(*fData, name, index, BRect());
}

const char* BMessage::FindString(const char* name, int32 index) const
{
    // The cast gives the fallback the type const char*, since a bare nullptr has a type of its
    // own.
    return FindOr<StringFormat>(*fData, name, index, (const char*)nullptr);
}

int32 BMessage::FindInt32(const char* name, int32 index) const
{
    return FindOr<Int32Format>(*fData, name, index, (int32)0);
}

bool BMessage::FindBool(const char* name, int32 index) const
{
    return FindOr<BoolFormat>(*fData, name, index, false);
}

float BMessage::FindFloat(const char* name, int32 index) const
{
    return FindOr<FloatFormat>(*fData, name, index, 0.0f);
}
