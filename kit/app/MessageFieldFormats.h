// How each typed value of a BMessage is kept as the bytes of one field value, and
// the one body that every typed Add, Replace and Find goes through. A format
// names its type code, whether all values of its fields have one size, and turns
// a value into bytes (Encode) and back (Decode, which may refuse with B_BAD_DATA).
#pragma once

#include <array>
#include <cstring>
#include <vector>

#include "Entry.h"
#include "MessageData.h"
#include "MessagePrivate.h"
#include "Messenger.h"
#include "Rect.h"

// A value kept as the plain bytes of Stored; Self converts with Store and Load.
template <typename Self, typename Stored, type_code code>
struct StoredAs {
    static constexpr type_code kType = code;
    static constexpr bool kFixedSize = true;

    template <typename Value>
    static status_t Encode(const Value& value, std::vector<char>* bytes)
    {
        Stored stored = Self::Store(value);
        const char* start = reinterpret_cast<const char*>(&stored);
        bytes->assign(start, start + sizeof(Stored));
        return B_OK;
    }

    template <typename Value>
    static status_t Decode(const std::vector<char>& bytes, Value* value)
    {
        if (bytes.size() != sizeof(Stored))
            return B_BAD_DATA;
        Stored stored;
        memcpy(&stored, bytes.data(), sizeof(Stored));
        *value = Self::Load(stored);
        return B_OK;
    }
};

template <typename Number, type_code code>
struct NumberFormat : StoredAs<NumberFormat<Number, code>, Number, code> {
    static Number Store(Number value) { return value; }
    static Number Load(Number value) { return value; }
};

using Int8Format = NumberFormat<int8, B_INT8_TYPE>;
using UInt8Format = NumberFormat<uint8, B_UINT8_TYPE>;
using Int16Format = NumberFormat<int16, B_INT16_TYPE>;
using UInt16Format = NumberFormat<uint16, B_UINT16_TYPE>;
using Int32Format = NumberFormat<int32, B_INT32_TYPE>;
using UInt32Format = NumberFormat<uint32, B_UINT32_TYPE>;
using Int64Format = NumberFormat<int64, B_INT64_TYPE>;
using UInt64Format = NumberFormat<uint64, B_UINT64_TYPE>;
using FloatFormat = NumberFormat<float, B_FLOAT_TYPE>;
using DoubleFormat = NumberFormat<double, B_DOUBLE_TYPE>;

struct BoolFormat : StoredAs<BoolFormat, uint8, B_BOOL_TYPE> {
    static uint8 Store(bool value) { return value ? 1 : 0; }
    static bool Load(uint8 byte) { return byte != 0; }
};

struct PointerFormat : StoredAs<PointerFormat, uint64, B_POINTER_TYPE> {
    static uint64 Store(const void* pointer) { return (uint64)(uintptr_t)pointer; }
    static void* Load(uint64 value) { return (void*)(uintptr_t)value; }
};

struct RectFormat : StoredAs<RectFormat, std::array<float, 4>, B_RECT_TYPE> {
    static std::array<float, 4> Store(BRect rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }
    static BRect Load(const std::array<float, 4>& values) { return BRect(values[0], values[1], values[2], values[3]); }
};

struct PointFormat : StoredAs<PointFormat, std::array<float, 2>, B_POINT_TYPE> {
    static std::array<float, 2> Store(BPoint point) { return {point.x, point.y}; }
    static BPoint Load(const std::array<float, 2>& values) { return BPoint(values[0], values[1]); }
};

// Team, looper token, handler token.
struct MessengerFormat : StoredAs<MessengerFormat, std::array<int32, 3>, B_MESSENGER_TYPE> {
    static std::array<int32, 3> Store(const BMessenger& messenger)
    {
        return {messenger.fTeam, messenger.fLooperToken, messenger.fHandlerToken};
    }
    static BMessenger Load(const std::array<int32, 3>& values)
    {
        BMessenger messenger;
        messenger.fTeam = values[0];
        messenger.fLooperToken = values[1];
        messenger.fHandlerToken = values[2];
        return messenger;
    }
};

// A string with its terminating NUL; found strings point into the field itself.
struct StringFormat {
    static constexpr type_code kType = B_STRING_TYPE;
    static constexpr bool kFixedSize = false;

    static status_t Encode(const char* string, std::vector<char>* bytes)
    {
        if (string == nullptr)
            return B_BAD_VALUE;
        bytes->assign(string, string + strlen(string) + 1);
        return B_OK;
    }

    static status_t Decode(const std::vector<char>& bytes, const char** string)
    {
        *string = bytes.data();
        return B_OK;
    }
};

struct RefFormat {
    static constexpr type_code kType = B_REF_TYPE;
    static constexpr bool kFixedSize = false;

    static status_t Encode(const entry_ref* ref, std::vector<char>* bytes)
    {
        if (ref == nullptr)
            return B_BAD_VALUE;
        EncodeRef(*ref, bytes);
        return B_OK;
    }

    static status_t Decode(const std::vector<char>& bytes, entry_ref* ref)
    {
        return DecodeRef(bytes.data(), bytes.size(), ref) ? B_OK : B_BAD_DATA;
    }
};

// A message within a message, flattened; one that could not be read back (nested
// too deeply, or too large for a field) is refused.
struct MessageFormat {
    static constexpr type_code kType = B_MESSAGE_TYPE;
    static constexpr bool kFixedSize = false;

    static status_t Encode(const BMessage* message, std::vector<char>* bytes)
    {
        if (message == nullptr || BMessage::Private(message).Data().nesting + 1 > kMaxMessageNesting
            || FlattenedMessageSize(*message) > UINT32_MAX)
            return B_BAD_VALUE;
        FlattenMessage(*message, bytes);
        return B_OK;
    }
};

// After a value was stored with the status given: a message value deepens data's
// nesting by its own. Returns stored.
status_t NoteNested(MessageData& data, status_t stored, const BMessage* nested);
status_t NoteNestedBytes(MessageData& data, status_t stored, type_code type, const void* bytes, ssize_t size);

// Encodes value and hands its bytes to store, which adds or replaces them.
template <typename Format, typename Value, typename Store>
status_t StoreEncoded(const Value& value, Store store)
{
    std::vector<char> bytes;
    status_t status = Format::Encode(value, &bytes);
    return status != B_OK ? status : store(bytes.data(), (ssize_t)bytes.size());
}

template <typename Format, typename Value>
status_t AddField(MessageData& data, const char* name, const Value& value)
{
    return StoreEncoded<Format>(value, [&](const char* bytes, ssize_t size) {
        return AddValue(data, name, Format::kType, bytes, size, Format::kFixedSize);
    });
}

template <typename Format, typename Value>
status_t ReplaceField(MessageData& data, const char* name, int32 index, const Value& value)
{
    return StoreEncoded<Format>(value, [&](const char* bytes, ssize_t size) {
        return ReplaceValue(data, name, Format::kType, index, bytes, size);
    });
}

// out may be nullptr to only check that the value is there and readable.
template <typename Format, typename Value>
status_t FindField(const MessageData& data, const char* name, int32 index, Value* out)
{
    const std::vector<char>* bytes;
    status_t status = FindValue(data, name, Format::kType, index, &bytes);
    if (status != B_OK)
        return status;
    Value value{};
    status = Format::Decode(*bytes, &value);
    if (status == B_OK && out != nullptr)
        *out = value;
    return status;
}

// The value found, or fallback when there is none.
template <typename Format, typename Value>
Value FindOr(const MessageData& data, const char* name, int32 index, Value fallback)
{
    FindField<Format>(data, name, index, &fallback);
    return fallback;
}
