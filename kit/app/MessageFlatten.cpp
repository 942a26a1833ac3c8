// BMessage's flat form and its printed form.
//
// Flat form, all numbers little-endian:
//   message: magic 'VMF1' (u32), total size in bytes (u32), what (u32), field count (u32), fields
//   field:   type (u32), flags (u8, bit 0 = fixed size), name length (u8), name bytes,
//            value count (u32, at least 1), then per value: size (u32) and bytes
// Reading checks every length against the bytes that remain and every value against
// its type, so malformed input is refused without reading past its end.
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "DataIO.h"
#include "Entry.h"
#include "FlatBuffer.h"
#include "Message.h"
#include "MessageData.h"
#include "MessagePrivate.h"

namespace {

const uint32 kFlatMagic = B_FOUR_CHAR('V', 'M', 'F', '1');
// Four u32 numbers: magic, total size, what and field count.
const size_t kHeaderSize = 16;
// The smallest field has an empty name and one empty value: type 4, flags 1, name length 1, value
// count 4 and value size 4, 14 bytes together.
const size_t kMinFieldSize = 4 + 1 + 1 + 4 + 4;
const uint8 kFixedSizeFlag = 0x01;
const size_t kStreamChunk = 64 * 1024;

// Must add up exactly what FlattenMessage writes per field, or the total in the header is wrong.
// An int32 field named "x" takes 4 + 1 + 1 + 1 + 4 = 11 bytes plus 4 + 4 for its value, so 19.
size_t FieldSize(const MessageField& field)
{
    size_t size = 4 + 1 + 1 + field.name.size() + 4;
    for (const std::vector<char>& value : field.values)
        size += 4 + value.size();
    return size;
}

// Checks a nested message and records its depth in one parse, where IsWellFormedValue would give
// only the verdict. Each failure becomes B_BAD_DATA, so a bad magic inside is not reported as if
// the outer data were no message.
status_t ReadMessageValue(const char* bytes, size_t size, int32 nestingLeft, int32* nesting)
{
    if (nestingLeft <= 0)
        return B_BAD_DATA;
    BMessage nested;
    status_t status = UnflattenMessage(bytes, size, nestingLeft - 1, &nested);
    if (status != B_OK)
        return B_BAD_DATA;
    *nesting = max_c(*nesting, BMessage::Private(&nested).Data().nesting + 1);
    return B_OK;
}

status_t ReadField(FlatReader& reader, int32 nestingLeft, MessageData* data, std::set<std::string>* names)
{
    uint32 type, count;
    uint8 flags, nameLength;
    const char* name;
    if (!reader.UInt32(&type) || !reader.UInt8(&flags) || !reader.UInt8(&nameLength) || !reader.Bytes(nameLength, &name)
        || !reader.UInt32(&count))
        return B_BAD_DATA;
    // Each value needs at least its 4-byte size, so 40 remaining bytes allow at most 10 values.
    // This bound keeps the reserve below in proportion to the input, whatever count claims.
    // Unknown flag bits are refused.
    if ((flags & ~kFixedSizeFlag) != 0 || type == B_ANY_TYPE || memchr(name, 0, nameLength) != nullptr || count == 0
        || count > reader.Left() / 4)
        return B_BAD_DATA;
    MessageField field{std::string(name, nameLength), type, (flags & kFixedSizeFlag) != 0, {}};
    // FieldNamed stops at the first match, so a second field of the same name could never be
    // found.
    if (!names->insert(field.name).second)
        return B_BAD_DATA;
    field.values.reserve(count);
    for (uint32 i = 0; i < count; i++) {
        uint32 size;
        const char* bytes;
        if (!reader.UInt32(&size) || !reader.Bytes(size, &bytes))
            return B_BAD_DATA;
        // The first value sets the size for the rest; i > 0 is needed because values[0] does not
        // exist before then.
        if (field.fixedSize && i > 0 && size != field.values[0].size())
            return B_BAD_DATA;
        if (type == B_MESSAGE_TYPE) {
            if (ReadMessageValue(bytes, size, nestingLeft, &data->nesting) != B_OK)
                return B_BAD_DATA;
        } else if (!IsWellFormedValue(type, bytes, size, nestingLeft)) {
            return B_BAD_DATA;
        }
        field.values.emplace_back(bytes, bytes + size);
    }
    data->fields.push_back(std::move(field));
    return B_OK;
}

// A stream may deliver less than asked, so reading goes on until size bytes are there. A result
// below size means the stream ended; a negative one is the stream's error, and the count read so
// far is lost.
ssize_t ReadFully(BDataIO* stream, char* buffer, size_t size)
{
    size_t done = 0;
    while (done < size) {
        ssize_t got = stream->Read(buffer + done, size - done);
        if (got < 0)
            return got;
        if (got == 0)
            break;
        done += got;
    }
    return (ssize_t)done;
}

// Shows a code as four characters when each byte is printable ASCII, otherwise in hex: 0x564D4631
// gives 'VMF1', and 1 gives 0x00000001.
std::string FourCharText(uint32 code)
{
    char text[16];
    bool printable = true;
    for (int shift = 24; shift >= 0; shift -= 8) {
        unsigned char c = (unsigned char)(code >> shift);
        printable = printable && c >= 0x20 && c < 0x7f;
    }
    if (printable)
        snprintf(text, sizeof(text), "'%c%c%c%c'", (char)(code >> 24), (char)(code >> 16), (char)(code >> 8),
                 (char)code);
    else
        snprintf(text, sizeof(text), "0x%08" PRIx32, code);
    return text;
}

// Declared early because PrintValue and PrintMessage call each other for nested messages.
void PrintMessage(const BMessage& message, int depth);

// Does not check sizes itself; it depends on values having passed IsWellFormedValue when they were
// stored.
void PrintValue(type_code type, const std::vector<char>& value, int depth)
{
    const char* bytes = value.data();
    switch (type) {
// memcpy is used because the bytes in the vector need not be aligned for Type. The cast argument
// fits the value to its printf format and is empty where none is needed.
#define VISTREL_PRINT(code, Type, label, format, cast) \
    case code: {                                       \
        Type v;                                        \
        memcpy(&v, bytes, sizeof(v));                  \
        printf(label "(" format ")\n", cast v);        \
        return;                                        \
    }
        VISTREL_PRINT(B_INT8_TYPE, int8, "int8", "%d", (int))
        VISTREL_PRINT(B_UINT8_TYPE, uint8, "uint8", "%u", (unsigned))
        VISTREL_PRINT(B_INT16_TYPE, int16, "int16", "%d", (int))
        VISTREL_PRINT(B_UINT16_TYPE, uint16, "uint16", "%u", (unsigned))
        VISTREL_PRINT(B_INT32_TYPE, int32, "int32", "%" PRId32, )
        VISTREL_PRINT(B_UINT32_TYPE, uint32, "uint32", "%" PRIu32, )
        VISTREL_PRINT(B_INT64_TYPE, int64, "int64", "%" PRId64, )
        VISTREL_PRINT(B_UINT64_TYPE, uint64, "uint64", "%" PRIu64, )
        VISTREL_PRINT(B_FLOAT_TYPE, float, "float", "%.4f", (double))
        VISTREL_PRINT(B_DOUBLE_TYPE, double, "double", "%.8f", )
        VISTREL_PRINT(B_POINTER_TYPE, uint64, "pointer", "0x%" PRIx64, )
#undef VISTREL_PRINT
        case B_BOOL_TYPE:
            printf("bool(%s)\n", bytes[0] ? "true" : "false");
            return;
        case B_STRING_TYPE:
            // The size counts the terminator, so "hi" is shown with 3 bytes.
            printf("string(\"%s\", %zu bytes)\n", bytes, value.size());
            return;
        case B_POINT_TYPE: {
            float p[2];
            memcpy(p, bytes, sizeof(p));
            printf("BPoint(x:%.1f, y:%.1f)\n", p[0], p[1]);
            return;
        }
        case B_RECT_TYPE: {
            float r[4];
            memcpy(r, bytes, sizeof(r));
            printf("BRect(l:%.1f, t:%.1f, r:%.1f, b:%.1f)\n", r[0], r[1], r[2], r[3]);
            return;
        }
        case B_MESSAGE_TYPE: {
            BMessage nested;
            if (nested.Unflatten(bytes, value.size()) == B_OK)
                PrintMessage(nested, depth + 1);
            return;
        }
        case B_REF_TYPE: {
            entry_ref ref;
            if (DecodeRef(bytes, value.size(), &ref))
                printf("entry_ref(device:%lld, directory:%lld, name:\"%s\", folder:\"%s\")\n", (long long)ref.device,
                       (long long)ref.directory, ref.name != nullptr ? ref.name : "", ref.folder.c_str());
            return;
        }
        // Messengers and types without a case show only their code and size.
        default:
            printf("%s(%zu bytes)\n", FourCharText(type).c_str(), value.size());
    }
}

// Each depth indents by 8 spaces. The opening line gets no indent because a nested message starts
// right after "name = ". The index is printed only for fields with several values.
void PrintMessage(const BMessage& message, int depth)
{
    std::string indent((size_t)depth * 8, ' ');
    printf("BMessage(%s) {\n", FourCharText(message.what).c_str());
    for (const MessageField& field : BMessage::Private(&message).Data().fields) {
        for (size_t i = 0; i < field.values.size(); i++) {
            printf("%s        %s", indent.c_str(), field.name.c_str());
            if (field.values.size() > 1)
                printf("[%zu]", i);
            printf(" = ");
            PrintValue(field.type, field.values[i], depth);
        }
    }
    printf("%s}\n", indent.c_str());
}

}  // namespace

size_t FlattenedMessageSize(const BMessage& message)
{
    size_t size = kHeaderSize;
    for (const MessageField& field : BMessage::Private(&message).Data().fields)
        size += FieldSize(field);
    return size;
}

// Appends to out and keeps what is already there. The total is therefore computed from the message
// rather than taken from out's size. The order of writes must match UnflattenMessage and
// ReadField.
void FlattenMessage(const BMessage& message, std::vector<char>* out)
{
    const MessageData& data = BMessage::Private(&message).Data();
    out->reserve(out->size() + FlattenedMessageSize(message));
    FlatWriter writer(out);
    writer.UInt32(kFlatMagic);
    // Both Flatten methods refuse messages over UINT32_MAX before they get here, so for them the
    // cast loses nothing.
    writer.UInt32((uint32)FlattenedMessageSize(message));
    writer.UInt32(message.what);
    writer.UInt32((uint32)data.fields.size());
    for (const MessageField& field : data.fields) {
        writer.UInt32(field.type);
        writer.UInt8(field.fixedSize ? kFixedSizeFlag : 0);
        writer.UInt8((uint8)field.name.size());
        writer.Bytes(field.name.data(), field.name.size());
        writer.UInt32((uint32)field.values.size());
        for (const std::vector<char>& value : field.values) {
            writer.UInt32((uint32)value.size());
            writer.Bytes(value.data(), value.size());
        }
    }
}

// A wrong magic, or too few bytes to hold one, gives B_NOT_A_MESSAGE; damage after it gives
// B_BAD_DATA. size may exceed the total in the header, and the bytes beyond the total are ignored.
status_t UnflattenMessage(const char* buffer, size_t size, int32 nestingLeft, BMessage* message)
{
    if (buffer == nullptr)
        return B_BAD_VALUE;
    FlatReader header(buffer, size);
    uint32 magic, total, what, count;
    if (!header.UInt32(&magic) || magic != kFlatMagic)
        return B_NOT_A_MESSAGE;
    if (!header.UInt32(&total) || total < kHeaderSize || total > size)
        return B_BAD_DATA;
    // This reader starts after magic and total and ends at the claimed total, so fields cannot run
    // into bytes that follow the message. For a total of 35 it covers 27 bytes.
    FlatReader reader(buffer + 8, total - 8);
    if (!reader.UInt32(&what) || !reader.UInt32(&count) || count > reader.Left() / kMinFieldSize)
        return B_BAD_DATA;

    // Everything is parsed into a local first, so a failure at any field leaves the caller's
    // message untouched.
    MessageData parsed;
    std::set<std::string> names;
    for (uint32 i = 0; i < count; i++) {
        status_t status = ReadField(reader, nestingLeft, &parsed, &names);
        if (status != B_OK)
            return status;
    }
    // Bytes left after the last field mean that the field count and the total disagree.
    if (reader.Left() != 0)
        return B_BAD_DATA;

    MessageData& data = BMessage::Private(message).Data();
    message->what = what;
    data.fields = std::move(parsed.fields);
    data.nesting = parsed.nesting;
    // The flat form carries no drop state, so what the object held from an earlier drop is
    // cleared.
    data.drop = MessageDrop();
    return B_OK;
}

ssize_t BMessage::FlattenedSize() const
{
    return (ssize_t)FlattenedMessageSize(*this);
}

status_t BMessage::Flatten(char* buffer, ssize_t size) const
{
    size_t needed = FlattenedMessageSize(*this);
    // A buffer larger than needed is fine; the check must come before the copy, which has no limit
    // of its own.
    if (buffer == nullptr || size < 0 || (size_t)size < needed || needed > UINT32_MAX)
        return B_BAD_VALUE;
    std::vector<char> bytes;
    FlattenMessage(*this, &bytes);
    memcpy(buffer, bytes.data(), bytes.size());
    return B_OK;
}

// Writes may be partial, so the loop continues from where the last one ended. *size is set only
// after complete success.
status_t BMessage::Flatten(BDataIO* stream, ssize_t* size) const
{
    if (stream == nullptr || FlattenedMessageSize(*this) > UINT32_MAX)
        return B_BAD_VALUE;
    std::vector<char> bytes;
    FlattenMessage(*this, &bytes);
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t written = stream->Write(bytes.data() + done, bytes.size() - done);
        if (written < 0)
            return (status_t)written;
        // Without this, a stream that accepts nothing would keep the loop running forever.
        if (written == 0)
            return B_IO_ERROR;
        done += written;
    }
    if (size != nullptr)
        *size = (ssize_t)done;
    return B_OK;
}

// No size is given, so the header's total serves as the limit. The caller must pass a buffer with
// at least 8 readable bytes and as many as its header claims.
status_t BMessage::Unflatten(const char* flatBuffer)
{
    if (flatBuffer == nullptr)
        return B_BAD_VALUE;
    FlatReader header(flatBuffer, 8);
    uint32 magic, total;
    if (!header.UInt32(&magic) || magic != kFlatMagic || !header.UInt32(&total))
        return B_NOT_A_MESSAGE;
    return UnflattenMessage(flatBuffer, total, kMaxMessageNesting, this);
}

status_t BMessage::Unflatten(const char* flatBuffer, ssize_t size)
{
    // Must come before the cast, which would turn -1 into a huge size.
    if (size < 0)
        return B_BAD_VALUE;
    return UnflattenMessage(flatBuffer, (size_t)size, kMaxMessageNesting, this);
}

// Reads the 8 bytes of magic and total first, then exactly the rest, so a following message can be
// read from the same stream. Bytes already read are not put back on failure.
status_t BMessage::Unflatten(BDataIO* stream)
{
    if (stream == nullptr)
        return B_BAD_VALUE;
    std::vector<char> bytes(8);
    ssize_t got = ReadFully(stream, bytes.data(), 8);
    if (got < 0)
        return (status_t)got;
    // The reader covers only what arrived: a stream ending within the first 4 bytes gives
    // B_NOT_A_MESSAGE, one ending within the next 4 gives B_BAD_DATA.
    FlatReader header(bytes.data(), (size_t)got);
    uint32 magic, total;
    if (!header.UInt32(&magic) || magic != kFlatMagic)
        return B_NOT_A_MESSAGE;
    if (!header.UInt32(&total) || total < kHeaderSize)
        return B_BAD_DATA;
    // The buffer grows with what actually arrives, so a size field that lies only
    // fails at the end of the stream and never reserves its claimed size up front.
    while (bytes.size() < total) {
        size_t offset = bytes.size();
        // For a total of 150000, the 149992 bytes after the header arrive as two chunks of 65536
        // and one of 18920.
        size_t chunk = min_c(kStreamChunk, (size_t)total - offset);
        bytes.resize(offset + chunk);
        got = ReadFully(stream, bytes.data() + offset, chunk);
        if (got < 0)
            return (status_t)got;
        if ((size_t)got < chunk)
            return B_BAD_DATA;
    }
    return UnflattenMessage(bytes.data(), bytes.size(), kMaxMessageNesting, this);
}

void BMessage::PrintToStream() const
{
    PrintMessage(*this, 0);
}
