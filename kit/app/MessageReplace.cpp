// BMessage: replacing values in place.
#include "Message.h"

#include <cstring>

#include "MessageData.h"
#include "MessageFieldFormats.h"
#include "MessagePrivate.h"
#include "Messenger.h"

// #pragma mark - replacing

#define VISTREL_REPLACE_FIRST(Name, Value, Format)                  \
    status_t BMessage::Replace##Name(const char* name, Value value) \
    {                                                               \
        return ReplaceField<Format>(*fData, name, 0, value);        \
    }
// Gives a type both overloads: the short form from VISTREL_REPLACE_FIRST, which replaces the value
// at index 0, and one that takes the index. Int32, for example, gets ReplaceInt32(name, value) and
// ReplaceInt32(name, index, value).
#define VISTREL_REPLACE(Name, Value, Format)                                     \
    VISTREL_REPLACE_FIRST(Name, Value, Format)                                   \
    status_t BMessage::Replace##Name(const char* name, int32 index, Value value) \
    {                                                                            \
        return ReplaceField<Format>(*fData, name, index, value);                 \
    }

// The format named in each line selects the ReplaceField instantiation, so it has to match the
// value type beside it. UInt8, Int16 and UInt32 use the first-only macro and therefore get no
// overload with an index here.
VISTREL_REPLACE(Rect, BRect, RectFormat)
VISTREL_REPLACE(Point, BPoint, PointFormat)
VISTREL_REPLACE(String, const char*, StringFormat)
VISTREL_REPLACE(Int8, int8, Int8Format)
VISTREL_REPLACE_FIRST(UInt8, uint8, UInt8Format)
VISTREL_REPLACE_FIRST(Int16, int16, Int16Format)
VISTREL_REPLACE(Int32, int32, Int32Format)
VISTREL_REPLACE_FIRST(UInt32, uint32, UInt32Format)
VISTREL_REPLACE(Int64, int64, Int64Format)
VISTREL_REPLACE(Bool, bool, BoolFormat)
VISTREL_REPLACE(Float, float, FloatFormat)
VISTREL_REPLACE(Double, double, DoubleFormat)
VISTREL_REPLACE(Pointer, const void*, PointerFormat)
VISTREL_REPLACE(Ref, const entry_ref*, RefFormat)
#undef VISTREL_REPLACE
#undef VISTREL_REPLACE_FIRST

status_t BMessage::ReplaceMessage(const char* name, const BMessage* message)
{
    return ReplaceMessage(name, 0, message);
}

status_t BMessage::ReplaceMessage(const char* name, int32 index, const BMessage* message)
{
    // The replacement runs first, as an argument; NoteNested then receives its status together
    // with the message, and what NoteNested returns is the caller's result.
    return NoteNested(*fData, ReplaceField<MessageFormat>(*fData, name, index, message), message);
}

status_t BMessage::ReplaceData(const char* name, type_code type, const void* data, ssize_t numBytes)
{
    return ReplaceData(name, type, 0, data, numBytes);
}

status_t BMessage::ReplaceData(const char* name, type_code type, int32 index, const void* data, ssize_t numBytes)
{
    // As in ReplaceMessage, the status of the replacement passes through the nesting step. The
    // bytes carry no type of their own, so type goes along with them.
    return NoteNestedBytes(*fData, ReplaceValue(*fData, name, type, index, data, numBytes), type, data, numBytes);
}
