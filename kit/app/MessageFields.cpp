// BMessage's field store: checking, adding and removing values, and the byte
// forms of entry refs and messengers inside fields.
#include "Message.h"

#include <cstring>

#include "Entry.h"
#include "FlatBuffer.h"
#include "MessageData.h"
#include "MessageFieldFormats.h"
#include "MessagePrivate.h"
#include "Messenger.h"

// An empty name passes and null does not. strnlen looks at most one byte past the limit, so an
// over-long name is refused without being scanned to its end. FlattenMessage relies on the limit
// too, because it casts the name length to a single byte.
bool IsValidName(const char* name)
{
    return name != nullptr && strnlen(name, B_FIELD_NAME_LENGTH + 1) <= B_FIELD_NAME_LENGTH;
}

// Names are matched exactly by a linear search. At most one field can match, since AddValue
// extends an existing field and ReadField refuses repeated names. The result points into
// data.fields, so adding or erasing a field makes it invalid.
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
    // The cast selects the non-const overload; without it this function would call itself. Nothing
    // is modified, and the return type makes the result const again.
    return FieldNamed(const_cast<MessageData&>(data), name);
}

// The wildcard works on the asking side only, as neither AddValue nor ReadField lets a field be
// stored with B_ANY_TYPE.
bool TypeMatches(type_code wanted, type_code type)
{
    return wanted == B_ANY_TYPE || wanted == type;
}

// Failures are told apart in a fixed order: unknown name, then wrong type, then index out of
// range. *value is set only on B_OK and points into the store, so it lasts only until that field
// is changed or removed.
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

// Every check comes before the store is touched, so a refused value never leaves an empty field
// behind. The bytes are copied. fixedSize counts only when this call creates the field; later adds
// follow the flag already stored.
status_t AddValue(MessageData& data, const char* name, type_code type, const void* bytes, ssize_t size, bool fixedSize)
{
    // Sizes are limited to 32 bits because the flat form writes them as u32. A null pointer is
    // accepted only together with size 0.
    if (!IsValidName(name) || size < 0 || (uint64)size > UINT32_MAX || (bytes == nullptr && size > 0)
        || type == B_ANY_TYPE)
        return B_BAD_VALUE;
    if (!IsWellFormedValue(type, (const char*)bytes, size, kMaxMessageNesting))
        return B_BAD_VALUE;
    MessageField* field = FieldNamed(data, name);
    if (field != nullptr) {
        if (field->type != type)
            return B_BAD_TYPE;
        // values[0] always exists here, because a field is created with a value and dropped with
        // its last one. If the first value had 4 bytes, adding one of 8 to a fixed-size field
        // gives B_BAD_VALUE.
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

// Changes an existing value in place and never creates a field. The type must match exactly, so
// B_ANY_TYPE gives B_BAD_TYPE here, unlike in FindValue.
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
    // A fixed-size field keeps its size even when it holds a single value: a 4-byte value can be
    // replaced only by another 4 bytes.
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
    // The flag keeps a null name apart from an empty one, since both are written with length 0.
    writer.UInt8(ref.name != nullptr ? 1 : 0);
    size_t nameLength = ref.name != nullptr ? strlen(ref.name) : 0;
    writer.UInt32((uint32)nameLength);
    writer.Bytes(ref.name, nameLength);
    writer.UInt32((uint32)ref.folder.size());
    writer.Bytes(ref.folder.data(), ref.folder.size());
}

// With a null ref this only checks the bytes, which is how IsWellFormedValue uses it. The value
// must be used up exactly; trailing bytes make it invalid.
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
    // A zero byte inside the name would cut it short once it is passed on as a C string, so such
    // values are refused, as is a length without a name.
    if ((!hasName && nameLength != 0) || memchr(name, 0, nameLength) != nullptr
        || memchr(folder, 0, folderLength) != nullptr)
        return false;
    if (ref != nullptr) {
        // The name in the buffer has no terminator, so it is copied to a string before set_name
        // gets it.
        std::string leaf(name, nameLength);
        ref->device = (dev_t)device;
        ref->directory = (ino_t)directory;
        if (ref->set_name(hasName ? leaf.c_str() : nullptr) != B_OK)
            return false;
        ref->folder.assign(folder, folderLength);
    }
    return true;
}

// Readers such as PrintValue copy a fixed number of bytes by type without checking again, so these
// sizes must agree with theirs. Types not listed are accepted at any size.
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
            // The terminator is part of the value, so the empty string has size 1 and size 0 is
            // refused before data[size - 1] is read.
            return size >= 1 && data[size - 1] == '\0';
        case B_REF_TYPE:
            return DecodeRef(data, size, nullptr);
        case B_MESSAGE_TYPE: {
            // Each level uses up one unit, which bounds the recursion. With nestingLeft 1, a
            // nested message is parsed with 0 left and so may not contain a message itself.
            if (nestingLeft <= 0)
                return false;
            BMessage nested;
            return UnflattenMessage(data, size, nestingLeft - 1, &nested) == B_OK;
        }
        default:
            return true;
    }
}

// Keeps nesting at least one above the deepest message stored: adding one of depth 2 raises a
// depth of 0 to 3. Removing values does not lower it; MakeEmpty resets it.
status_t NoteNested(MessageData& data, status_t stored, const BMessage* nested)
{
    if (stored == B_OK)
        data.nesting = max_c(data.nesting, BMessage::Private(nested).Data().nesting + 1);
    return stored;
}

// Raw bytes do not carry their depth, so a stored message is unflattened once more just to learn
// it.
status_t NoteNestedBytes(MessageData& data, status_t stored, type_code type, const void* bytes, ssize_t size)
{
    if (stored != B_OK || type != B_MESSAGE_TYPE)
        return stored;
    BMessage nested;
    if (nested.Unflatten((const char*)bytes, size) == B_OK)
        NoteNested(data, stored, &nested);
    return stored;
}

// #pragma mark - adding

status_t BMessage::AddData(const char* name, type_code type, const void* data, ssize_t numBytes, bool isFixedSize,
                           int32 /*count*/)
{
    // AddValue runs first, as an argument, and its status decides whether the nesting is updated.
    // The count argument has no effect.
    return NoteNestedBytes(*fData, AddValue(*fData, name, type, data, numBytes, isFixedSize), type, data, numBytes);
}

#define VISTREL_ADD(Name, Value, Format)                        \
    status_t BMessage::Add##Name(const char* name, Value value) \
    {                                                           \
        return AddField<Format>(*fData, name, value);           \
    }

VISTREL_ADD(Rect, BRect, RectFormat)
VISTREL_ADD(Point, BPoint, PointFormat)
VISTREL_ADD(String, const char*, StringFormat)
VISTREL_ADD(Int8, int8, Int8Format)
VISTREL_ADD(UInt8, uint8, UInt8Format)
VISTREL_ADD(Int16, int16, Int16Format)
VISTREL_ADD(UInt16, uint16, UInt16Format)
VISTREL_ADD(Int32, int32, Int32Format)
VISTREL_ADD(UInt32, uint32, UInt32Format)
VISTREL_ADD(Int64, int64, Int64Format)
VISTREL_ADD(UInt64, uint64, UInt64Format)
VISTREL_ADD(Bool, bool, BoolFormat)
VISTREL_ADD(Float, float, FloatFormat)
VISTREL_ADD(Double, double, DoubleFormat)
VISTREL_ADD(Pointer, const void*, PointerFormat)
VISTREL_ADD(Messenger, BMessenger, MessengerFormat)
VISTREL_ADD(Ref, const entry_ref*, RefFormat)
#undef VISTREL_ADD

status_t BMessage::AddMessage(const char* name, const BMessage* message)
{
    return NoteNested(*fData, AddField<MessageFormat>(*fData, name, message), message);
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
    // Dropping the field with its last value keeps the rule that each field has at least one,
    // which AddValue needs for values[0] and ReadField demands of flat data.
    if (field->values.empty())
        return RemoveName(name);
    return B_OK;
}

status_t BMessage::RemoveName(const char* name)
{
    MessageField* field = FieldNamed(*fData, name);
    if (field == nullptr)
        return B_NAME_NOT_FOUND;
    // The pointer's distance from the start of the vector is the field's index, which erase needs
    // as an iterator.
    fData->fields.erase(fData->fields.begin() + (field - fData->fields.data()));
    return B_OK;
}

// Only the fields and their nesting depth are reset; what and the drop state stay as they are.
status_t BMessage::MakeEmpty()
{
    fData->fields.clear();
    fData->nesting = 0;
    return B_OK;
}
