// BMessage fields: every type through copies and the flat form, the lookup errors,
// and Unflatten refusing malformed bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "DataIO.h"
#include "Entry.h"
#include "Looper.h"
#include "Message.h"
#include "Messenger.h"

namespace {

// The folder is not among the constructor's values and is set apart from them; ExpectFullMessage
// also checks it separately from the == on the ref.
entry_ref MakeRef()
{
    entry_ref ref(7, 42, "picture.png");
    ref.folder = "/home/user/pictures";
    return ref;
}

// One message with every field type the kit uses, some with several values.
BMessage MakeFullMessage(const BMessenger& messenger)
{
    BMessage inner('innr');
    inner.AddString("label", "inside");
    inner.AddInt32("depth", 1);

    BMessage message('full');
    message.AddBool("bool", true);
    message.AddBool("bool", false);
    message.AddInt8("int8", -8);
    // The unsigned values lie above the signed range of the same width, so a mix-up of signedness
    // changes them: 200 would read as -56 in an int8, and 60000 as -5536 in an int16.
    message.AddUInt8("uint8", 200);
    message.AddInt16("int16", -16000);
    message.AddUInt16("uint16", 60000);
    message.AddInt32("int32", -2000000000);
    message.AddInt32("int32", 7);
    message.AddInt32("int32", 9);
    message.AddUInt32("uint32", 4000000000u);
    // Too large for 32 bits, so a value cut to an int32 on the way would not match.
    message.AddInt64("int64", -9000000000000LL);
    message.AddUInt64("uint64", 18000000000000000000ULL);
    // 1.5 and -2.25 have exact binary forms, which lets the checks compare them with plain
    // equality.
    message.AddFloat("float", 1.5f);
    message.AddDouble("double", -2.25);
    message.AddString("string", "Loading\xe2\x80\xa6");
    message.AddString("string", "");
    // Carried as a bare number and never dereferenced.
    message.AddPointer("pointer", (const void*)0x1234abcd);
    message.AddRect("rect", BRect(1, 2, 30.5f, 40));
    message.AddPoint("point", BPoint(-3, 4.5f));
    entry_ref ref = MakeRef();
    message.AddRef("refs", &ref);
    message.AddMessenger("messenger", messenger);
    message.AddMessage("message", &inner);
    const char raw[] = {0, 1, 2, 3, 4};
    // The bytes start with 0, so code that treated them as a C string would lose them all. The
    // final false says that values of this field need not share one size.
    message.AddData("raw", 'RAWX', raw, sizeof(raw), false);
    return message;
}

void ExpectFullMessage(const BMessage& message, const BMessenger& messenger)
{
    EXPECT_EQ(message.what, (uint32)'full');
    // Starts as the opposite of the expected value, so a lookup that reports B_OK without writing
    // is caught.
    bool b = true;
    EXPECT_EQ(message.FindBool("bool", 1, &b), B_OK);
    EXPECT_FALSE(b);
    EXPECT_TRUE(message.FindBool("bool"));
    int8 i8;
    EXPECT_EQ(message.FindInt8("int8", &i8), B_OK);
    EXPECT_EQ(i8, -8);
    uint8 u8;
    EXPECT_EQ(message.FindUInt8("uint8", &u8), B_OK);
    EXPECT_EQ(u8, 200);
    int16 i16;
    EXPECT_EQ(message.FindInt16("int16", &i16), B_OK);
    EXPECT_EQ(i16, -16000);
    uint16 u16;
    EXPECT_EQ(message.FindUInt16("uint16", &u16), B_OK);
    EXPECT_EQ(u16, 60000);
    // This form returns the value itself. Indexes 0 and 2 check that the three int32 values kept
    // their order.
    EXPECT_EQ(message.FindInt32("int32", 0), -2000000000);
    EXPECT_EQ(message.FindInt32("int32", 2), 9);
    uint32 u32;
    EXPECT_EQ(message.FindUInt32("uint32", &u32), B_OK);
    EXPECT_EQ(u32, 4000000000u);
    int64 i64;
    EXPECT_EQ(message.FindInt64("int64", &i64), B_OK);
    EXPECT_EQ(i64, -9000000000000LL);
    uint64 u64;
    EXPECT_EQ(message.FindUInt64("uint64", &u64), B_OK);
    EXPECT_EQ(u64, 18000000000000000000ULL);
    EXPECT_EQ(message.FindFloat("float"), 1.5f);
    double d;
    EXPECT_EQ(message.FindDouble("double", &d), B_OK);
    EXPECT_EQ(d, -2.25);
    EXPECT_STREQ(message.FindString("string"), "Loading\xe2\x80\xa6");
    EXPECT_STREQ(message.FindString("string", 1), "");
    void* pointer;
    EXPECT_EQ(message.FindPointer("pointer", &pointer), B_OK);
    EXPECT_EQ(pointer, (void*)0x1234abcd);
    BRect rect = message.FindRect("rect");
    EXPECT_EQ(rect.left, 1);
    EXPECT_EQ(rect.top, 2);
    EXPECT_EQ(rect.right, 30.5f);
    EXPECT_EQ(rect.bottom, 40);
    BPoint point;
    EXPECT_EQ(message.FindPoint("point", &point), B_OK);
    EXPECT_EQ(point, BPoint(-3, 4.5f));
    entry_ref ref;
    // A failed ASSERT leaves this helper but not the test that called it; the lines after it would
    // be reading an unset ref.
    ASSERT_EQ(message.FindRef("refs", &ref), B_OK);
    EXPECT_EQ(ref, MakeRef());
    EXPECT_EQ(ref.folder, "/home/user/pictures");
    BMessenger foundMessenger;
    EXPECT_EQ(message.FindMessenger("messenger", &foundMessenger), B_OK);
    EXPECT_EQ(foundMessenger, messenger);
    BMessage inner;
    ASSERT_EQ(message.FindMessage("message", &inner), B_OK);
    EXPECT_EQ(inner.what, (uint32)'innr');
    EXPECT_STREQ(inner.FindString("label"), "inside");
    const void* raw;
    ssize_t size;
    // The pointer returned leads into the message's own storage, so it is not freed and lasts no
    // longer than the message.
    ASSERT_EQ(message.FindData("raw", 'RAWX', &raw, &size), B_OK);
    ASSERT_EQ(size, 5);
    // memcmp is needed because a string comparison would stop at the leading zero byte.
    EXPECT_EQ(memcmp(raw, "\0\1\2\3\4", 5), 0);
}

std::vector<char> Flat(const BMessage& message)
{
    // The buffer has exactly the size announced, so Flatten must fit into what FlattenedSize
    // promised.
    std::vector<char> bytes(message.FlattenedSize());
    EXPECT_EQ(message.Flatten(bytes.data(), bytes.size()), B_OK);
    return bytes;
}

}  // namespace

TEST(MessageTest, EveryFieldTypeSurvivesCopyAssignmentAndFlattening)
{
    // Serves merely as a target for the messenger field and is never run.
    BLooper* looper = new BLooper("target");
    BMessenger messenger(looper);
    BMessage original = MakeFullMessage(messenger);
    ExpectFullMessage(original, messenger);

    BMessage copy(original);
    ExpectFullMessage(copy, messenger);
    BMessage assigned('xxxx');
    // A field the source doesn't have: if assignment merged instead of replacing, it would still
    // be there.
    assigned.AddInt32("old", 1);
    assigned = original;
    EXPECT_FALSE(assigned.HasInt32("old"));
    ExpectFullMessage(assigned, messenger);

    std::vector<char> bytes = Flat(original);
    BMessage fromBuffer;
    ASSERT_EQ(fromBuffer.Unflatten(bytes.data(), bytes.size()), B_OK);
    ExpectFullMessage(fromBuffer, messenger);
    BMessage trusted;
    // With no length passed, Unflatten can go only by the sizes written in the bytes themselves.
    ASSERT_EQ(trusted.Unflatten(bytes.data()), B_OK);
    ExpectFullMessage(trusted, messenger);

    BMallocIO stream;
    ssize_t written = 0;
    ASSERT_EQ(original.Flatten(&stream, &written), B_OK);
    EXPECT_EQ(written, original.FlattenedSize());
    // Flatten leaves the stream positioned behind the last byte, so without this rewind Unflatten
    // would have nothing to read.
    stream.Seek(0, SEEK_SET);
    BMessage fromStream;
    ASSERT_EQ(fromStream.Unflatten(&stream), B_OK);
    ExpectFullMessage(fromStream, messenger);

    // Flattening again gives the same bytes: nothing was lost or reordered.
    EXPECT_EQ(Flat(fromStream), bytes);
    // Comes last because the messenger in the messages compared above refers to this looper.
    looper->Quit();
}

TEST(MessageTest, LookupsReportWhatIsWrongAndLeaveTheOutValueAlone)
{
    BMessage message('test');
    ASSERT_EQ(message.AddInt32("count", 5), B_OK);
    ASSERT_EQ(message.AddString("name", "a"), B_OK);

    // "count" holds one int32, so index 1 is the first beyond the end and -1 lies before the
    // start. "name" exists but holds a string, which makes it a type error rather than a missing
    // name.
    struct Case {
        const char* name;
        int32 index;
        status_t expected;
    } cases[] = {
        {"count", 0, B_OK},        {"missing", 0, B_NAME_NOT_FOUND}, {"name", 0, B_BAD_TYPE},
        {"count", 1, B_BAD_INDEX}, {"count", -1, B_BAD_INDEX},       {nullptr, 0, B_NAME_NOT_FOUND},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so a failed lookup that writes anything at all is noticed.
        int32 value = -77;
        EXPECT_EQ(message.FindInt32(c.name, c.index, &value), c.expected) << (c.name ? c.name : "NULL");
        EXPECT_EQ(value, c.expected == B_OK ? 5 : -77);
    }

    // The first value fixes a field's type, so a float can't join the int32 already stored there.
    EXPECT_EQ(message.AddFloat("count", 1.0f), B_BAD_TYPE);
    EXPECT_EQ(message.AddString("name", nullptr), B_BAD_VALUE);
    EXPECT_EQ(message.AddInt32(nullptr, 1), B_BAD_VALUE);
    // One character more than the longest name allowed.
    EXPECT_EQ(message.AddInt32(std::string(B_FIELD_NAME_LENGTH + 1, 'n').c_str(), 1), B_BAD_VALUE);
    int32 wrongSize = 0;
    // An int32 takes 4 bytes; a length of 3 is refused although the source variable is large
    // enough.
    EXPECT_EQ(message.AddData("short", B_INT32_TYPE, &wrongSize, 3), B_BAD_VALUE);
    EXPECT_EQ(message.AddData("text", B_STRING_TYPE, "abc", 3), B_BAD_VALUE);  // no terminating NUL
    // The forms without a status fall back to 0, null or an invalid rectangle. A caller can't tell
    // a missing int32 from a stored 0 this way.
    EXPECT_EQ(message.FindInt32("missing"), 0);
    EXPECT_EQ(message.FindString("missing"), (const char*)nullptr);
    EXPECT_FALSE(message.FindRect("missing").IsValid());
}

TEST(MessageTest, ReplaceRemoveAndInfoWorkByIndex)
{
    BMessage message('test');
    message.AddInt32("n", 1);
    message.AddInt32("n", 2);
    message.AddInt32("n", 3);
    message.AddString("s", "one");

    EXPECT_EQ(message.ReplaceInt32("n", 1, 20), B_OK);
    // Index 3 is one past the last value, and Replace does not append. The values are now 1, 20,
    // 3.
    EXPECT_EQ(message.ReplaceInt32("n", 3, 0), B_BAD_INDEX);
    EXPECT_EQ(message.ReplaceInt32("s", 0), B_BAD_TYPE);
    // The new string is longer than "one", so the value's storage has to grow.
    EXPECT_EQ(message.ReplaceString("s", "a much longer string"), B_OK);
    EXPECT_STREQ(message.FindString("s"), "a much longer string");

    type_code type;
    int32 count;
    ASSERT_EQ(message.GetInfo("n", &type, &count), B_OK);
    EXPECT_EQ(type, (type_code)B_INT32_TYPE);
    EXPECT_EQ(count, 3);
    char* name;
    // Here the index counts the fields of the given type, not values and not all fields: "s" is
    // string field 0 although "n" was added first.
    ASSERT_EQ(message.GetInfo(B_STRING_TYPE, 0, &name, &type, &count), B_OK);
    EXPECT_STREQ(name, "s");
    // A type that is present with too high an index gives B_BAD_INDEX, while a type no field has
    // gives B_BAD_TYPE.
    EXPECT_EQ(message.GetInfo(B_STRING_TYPE, 1, &name, &type), B_BAD_INDEX);
    EXPECT_EQ(message.GetInfo(B_RECT_TYPE, 0, &name, &type), B_BAD_TYPE);
    // Names are counted, not values: "n" with three values and "s" with one make 2.
    EXPECT_EQ(message.CountNames(B_ANY_TYPE), 2);

    // Removing a value moves the later ones down: 1, 20, 3 becomes 20, 3.
    EXPECT_EQ(message.RemoveData("n", 0), B_OK);
    EXPECT_EQ(message.FindInt32("n", 0), 20);
    EXPECT_EQ(message.FindInt32("n", 1), 3);
    EXPECT_EQ(message.RemoveData("n", 5), B_BAD_INDEX);
    EXPECT_EQ(message.RemoveName("n"), B_OK);
    EXPECT_FALSE(message.HasInt32("n"));
    EXPECT_EQ(message.Rename("s", "t"), B_OK);
    EXPECT_TRUE(message.HasString("t"));

    EXPECT_EQ(message.MakeEmpty(), B_OK);
    EXPECT_TRUE(message.IsEmpty());
    // Emptying drops the fields but keeps the message code.
    EXPECT_EQ(message.what, (uint32)'test');
}

// Each typed Replace writes its own type in place, and each Has sees its own type
// only: one wired to another type's code fails here.
TEST(MessageTest, TypedReplaceAndHasKeepToTheirOwnType)
{
    // A messenger without a target is enough, as the test asks only whether the field is there.
    BMessage message = MakeFullMessage(BMessenger());
    entry_ref other(8, 43, "other.png");
    other.folder = "/tmp";
    BMessage secondInner('in2');
    // The second value was false and the first true, so the later lookup at index 1 shows that the
    // right one changed.
    EXPECT_EQ(message.ReplaceBool("bool", 1, true), B_OK);
    EXPECT_EQ(message.ReplaceInt8("int8", 0, 5), B_OK);
    EXPECT_EQ(message.ReplaceUInt8("uint8", 7), B_OK);
    EXPECT_EQ(message.ReplaceInt16("int16", -3), B_OK);
    EXPECT_EQ(message.ReplaceInt32("int32", 2, 11), B_OK);
    EXPECT_EQ(message.ReplaceUInt32("uint32", 12u), B_OK);
    EXPECT_EQ(message.ReplaceInt64("int64", 0, 13), B_OK);
    EXPECT_EQ(message.ReplaceFloat("float", 0, 2.5f), B_OK);
    EXPECT_EQ(message.ReplaceDouble("double", 0, 3.5), B_OK);
    EXPECT_EQ(message.ReplaceString("string", 1, "second"), B_OK);
    EXPECT_EQ(message.ReplacePointer("pointer", 0, (const void*)0x42), B_OK);
    EXPECT_EQ(message.ReplaceRect("rect", 0, BRect(5, 6, 7, 8)), B_OK);
    EXPECT_EQ(message.ReplacePoint("point", 0, BPoint(9, 10)), B_OK);
    EXPECT_EQ(message.ReplaceRef("refs", 0, &other), B_OK);
    EXPECT_EQ(message.ReplaceMessage("message", 0, &secondInner), B_OK);

    EXPECT_TRUE(message.FindBool("bool", 1));
    int8 i8;
    EXPECT_EQ(message.FindInt8("int8", &i8), B_OK);
    EXPECT_EQ(i8, 5);
    uint8 u8;
    EXPECT_EQ(message.FindUInt8("uint8", &u8), B_OK);
    EXPECT_EQ(u8, 7);
    int16 i16;
    EXPECT_EQ(message.FindInt16("int16", &i16), B_OK);
    EXPECT_EQ(i16, -3);
    EXPECT_EQ(message.FindInt32("int32", 2), 11);
    uint32 u32;
    EXPECT_EQ(message.FindUInt32("uint32", &u32), B_OK);
    EXPECT_EQ(u32, 12u);
    int64 i64;
    EXPECT_EQ(message.FindInt64("int64", &i64), B_OK);
    EXPECT_EQ(i64, 13);
    EXPECT_EQ(message.FindFloat("float"), 2.5f);
    double d;
    EXPECT_EQ(message.FindDouble("double", &d), B_OK);
    EXPECT_EQ(d, 3.5);
    EXPECT_STREQ(message.FindString("string", 1), "second");
    void* pointer;
    EXPECT_EQ(message.FindPointer("pointer", &pointer), B_OK);
    EXPECT_EQ(pointer, (void*)0x42);
    EXPECT_EQ(message.FindRect("rect").right, 7);
    BPoint point;
    EXPECT_EQ(message.FindPoint("point", &point), B_OK);
    EXPECT_EQ(point, BPoint(9, 10));
    entry_ref ref;
    EXPECT_EQ(message.FindRef("refs", &ref), B_OK);
    EXPECT_EQ(ref, other);
    BMessage inner;
    EXPECT_EQ(message.FindMessage("message", &inner), B_OK);
    EXPECT_EQ(inner.what, (uint32)'in2');

    // Pairs a field of the full message with the Has method of its type. The loops try all 14
    // methods on all 14 fields, and just the 14 matching pairs may say yes.
    const struct {
        const char* field;
        bool (BMessage::*has)(const char*, int32) const;
    } kHas[] = {
        {"rect", &BMessage::HasRect},     {"point", &BMessage::HasPoint},     {"string", &BMessage::HasString},
        {"int8", &BMessage::HasInt8},     {"int16", &BMessage::HasInt16},     {"int32", &BMessage::HasInt32},
        {"int64", &BMessage::HasInt64},   {"bool", &BMessage::HasBool},       {"float", &BMessage::HasFloat},
        {"double", &BMessage::HasDouble}, {"pointer", &BMessage::HasPointer}, {"messenger", &BMessage::HasMessenger},
        {"refs", &BMessage::HasRef},      {"message", &BMessage::HasMessage},
    };
    for (const auto& has : kHas) {
        // Comparing the name pointers is enough here: both come from this one table, so they are
        // equal exactly when the rows are the same.
        for (const auto& field : kHas)
            EXPECT_EQ((message.*has.has)(field.field, 0), field.field == has.field)
                << has.field << " on " << field.field;
        // No field has more than three values, so index 3 is out of range even for "int32".
        EXPECT_FALSE((message.*has.has)(has.field, 3)) << has.field;
    }
}

TEST(MessageTest, StringPointersStayValidWhileMoreValuesAreAdded)
{
    BMessage message;
    message.AddString("s", "first");
    // This points into the message. The hundred values added next make the field grow, and the
    // first string must not move or be freed while that happens.
    const char* first = message.FindString("s");
    for (int i = 0; i < 100; i++)
        message.AddString("s", "more");
    message.AddString("other", "x");
    EXPECT_STREQ(first, "first");
}

TEST(MessageTest, UnflattenRefusesMalformedBytesAndKeepsTheMessage)
{
    BMessage source('src ');
    source.AddInt32("n", 1);
    source.AddString("s", "text");
    std::vector<char> valid = Flat(source);

    // One target serves all the cases, so a refusal that left it half changed would also fail the
    // cases after it.
    BMessage target('keep');
    target.AddInt32("kept", 3);
    auto expectRefused = [&](const std::vector<char>& bytes, const std::string& what) {
        // For the target to stay as it was, Unflatten may replace its contents only after the
        // bytes have passed.
        EXPECT_NE(target.Unflatten(bytes.data(), bytes.size()), B_OK) << what;
        EXPECT_EQ(target.what, (uint32)'keep') << what;
        EXPECT_EQ(target.FindInt32("kept"), 3) << what;
    };

    // Every truncation of a valid buffer is refused.
    for (size_t length = 0; length < valid.size(); length++)
        expectRefused(std::vector<char>(valid.begin(), valid.begin() + length), "cut at " + std::to_string(length));

    // Layout of `valid`: 0 magic, 4 total size, 8 what, 12 field count, 16 first field:
    // 16 type, 20 flags, 21 name length, 22 name "n", 23 value count, 27 value size,
    // 31 the int32, 35 second field: 35 type, 39 flags, 40 name length, 41 "s",
    // 42 value count, 46 value size, 50 "text\0".
    auto patched = [&](size_t offset, std::vector<uint8> bytes) {
        // Works on a copy and keeps the length, so a case differs from the valid buffer just in
        // the bytes named. Numbers are stored low byte first: {8, 0, 0, 0} at offset 4 is a total
        // of 8, less than the 16 bytes of the header.
        std::vector<char> copy = valid;
        for (size_t i = 0; i < bytes.size(); i++)
            copy[offset + i] = (char)bytes[i];
        return copy;
    };
    // The offsets follow the layout above and must change with the fixture. Offset 54 is the last
    // byte of "text" with its NUL (50 + 4), and writing 'n' at 41 gives the second field the first
    // one's name. A field count of 3 is one more than there are.
    struct Case {
        const char* what;
        std::vector<char> bytes;
    } cases[] = {
        {"bad magic", patched(0, {'X'})},
        {"total size past the buffer", patched(4, {0xff, 0xff, 0, 0})},
        {"total size below the header", patched(4, {8, 0, 0, 0})},
        {"field count too high", patched(12, {3, 0, 0, 0})},
        {"field count huge", patched(12, {0xff, 0xff, 0xff, 0xff})},
        {"unknown flag", patched(20, {0x80})},
        {"name past the field", patched(21, {0xff})},
        {"no values", patched(23, {0, 0, 0, 0})},
        {"value count huge", patched(23, {0xff, 0xff, 0xff, 0x7f})},
        {"value size past the end", patched(27, {0xff, 0xff, 0xff, 0xff})},
        {"int32 of 3 bytes", patched(27, {3, 0, 0, 0})},
        {"string without its NUL", patched(54, {'!'})},
        {"same name twice", patched(41, {'n'})},
        {"any-type field", patched(16, {'T', 'Y', 'N', 'A'})},
    };
    for (const Case& c : cases)
        expectRefused(c.bytes, c.what);

    BMessage check;
    ASSERT_EQ(check.Unflatten(valid.data(), valid.size()), B_OK) << "the fixture itself must be valid";
    EXPECT_EQ(check.FindInt32("n"), 1);
}

TEST(MessageTest, GarbledNestedMessagesAndRefsAreRefused)
{
    BMessage inner('innr');
    inner.AddString("s", "deep");
    entry_ref ref = MakeRef();
    BMessage outer('outr');
    outer.AddMessage("inner", &inner);
    outer.AddRef("ref", &ref);
    std::vector<char> valid = Flat(outer);

    // Flipping any single byte must be refused or read back as some valid message.
    for (size_t i = 0; i < valid.size(); i++) {
        // Flips the lowest bit, the highest bit and then all bits of the byte, which gives small
        // changes as well as very large sizes and counts.
        for (uint8 mask : {0x01, 0x80, 0xff}) {
            std::vector<char> garbled = valid;
            garbled[i] ^= (char)mask;
            BMessage result;
            // Some flips do yield a valid message, for example one in the text of "deep". Such a
            // result must hold together when it is read and flattened again.
            if (result.Unflatten(garbled.data(), garbled.size()) == B_OK) {
                BMessage nested;
                // The status is ignored here and for the ref, since the flipped byte may have
                // changed a field's name or type.
                result.FindMessage("inner", &nested);
                entry_ref found;
                result.FindRef("ref", &found);
                EXPECT_EQ(Flat(result).size(), (size_t)result.FlattenedSize());
            }
        }
    }
}

TEST(MessageTest, NestingIsLimitedOnBothSides)
{
    BMessage deepest('leaf');
    int depth = 0;
    status_t status = B_OK;
    // Builds from the inside out, each new parent wrapping the whole chain so far. The bound of
    // 1000 ends the loop even if AddMessage never refuses.
    while (status == B_OK && depth < 1000) {
        BMessage parent('node');
        status = parent.AddMessage("child", &deepest);
        if (status == B_OK) {
            // Replaced only after a success, so when the loop ends deepest holds the deepest
            // nesting AddMessage accepted.
            deepest = parent;
            depth++;
        }
    }
    EXPECT_EQ(status, B_BAD_VALUE);
    EXPECT_LT(depth, 1000);
    std::vector<char> bytes = Flat(deepest);
    BMessage back;
    EXPECT_EQ(back.Unflatten(bytes.data(), bytes.size()), B_OK) << "what may be built may be read back";
}

TEST(MessageTest, StreamWithALyingSizeIsRefusedWithoutReadingPastIt)
{
    BMessage message('strm');
    message.AddString("s", "x");
    std::vector<char> bytes = Flat(message);
    // Bytes 4 to 7 hold the total size, low byte first: ff ff ff f0 reads as 0xf0ffffff, or
    // 4,043,309,055 bytes.
    bytes[4] = (char)0xff;  // claims nearly 4 GB
    bytes[5] = (char)0xff;
    bytes[6] = (char)0xff;
    bytes[7] = (char)0xf0;
    // The stream ends after the real bytes, so the claimed size can't be satisfied from it.
    BMemoryIO stream(bytes.data(), bytes.size());
    BMessage back;
    EXPECT_EQ(back.Unflatten(&stream), B_BAD_DATA);

    // Wrong opening bytes give an error of their own, so a caller can tell data that is no message
    // from a message that is damaged.
    BMemoryIO notAMessage("hello, world", 12);
    EXPECT_EQ(back.Unflatten(&notAMessage), B_NOT_A_MESSAGE);
}

TEST(MessageTest, SystemCodesAndReplyStateOfAFreshMessage)
{
    EXPECT_TRUE(BMessage(B_QUIT_REQUESTED).IsSystem());
    EXPECT_FALSE(BMessage('uprc').IsSystem());
    // Never posted or sent, so it has no delivery, no waiting sender and no address to return to.
    BMessage fresh('abcd');
    EXPECT_FALSE(fresh.WasDelivered());
    EXPECT_FALSE(fresh.IsSourceWaiting());
    EXPECT_FALSE(fresh.IsReply());
    EXPECT_FALSE(fresh.ReturnAddress().IsValid());
    // With no sender to answer, SendReply fails at once with B_BAD_REPLY.
    EXPECT_EQ(fresh.SendReply('rply'), B_BAD_REPLY);
}
