/*
 * Checks that BNode keeps its attributes as Linux extended attributes in the user namespace. The
 * tests write through node and look at the raw value with getxattr, which shows the stored name
 * and bytes independently of ReadAttr. They also cover offsets, limits and the errors for missing
 * or bad names.
 */
#include <string>
#include <sys/xattr.h>

#include <gtest/gtest.h>

#include "Node.h"
#include "TempFolder.h"

using test::TempFolder;

namespace {

class NodeTest : public testing::Test {
protected:
    void SetUp() override
    {
        temp.WriteFile("pic.png", "png");
        ASSERT_EQ(B_OK, node.SetTo(temp.Path("pic.png").c_str()));
    }

    std::string RawAttribute(const char* name)
    {
        char value[256];
        ssize_t length = getxattr(temp.Path("pic.png").c_str(), name, value, sizeof(value));
        return length < 0 ? "<none>" : std::string(value, length);
    }

    TempFolder temp;
    BNode node;
};

TEST_F(NodeTest, AttributesAreUserExtendedAttributes)
{
    // Reads and writes return the number of bytes moved, or a negative error.
    ASSERT_EQ(5, node.WriteAttr("comment", B_STRING_TYPE, 0, "hello", 5));
    EXPECT_EQ("hello", RawAttribute("user.comment"));

    char buffer[16] = {};
    EXPECT_EQ(5, node.ReadAttr("comment", B_STRING_TYPE, 0, buffer, sizeof(buffer)));
    EXPECT_STREQ("hello", buffer);
    attr_info info;
    ASSERT_EQ(B_OK, node.GetAttrInfo("comment", &info));
    EXPECT_EQ(5, info.size);

    // Offset writes keep what is before; an offset-0 write replaces everything.
    ASSERT_EQ(2, node.WriteAttr("comment", B_STRING_TYPE, 3, "p!", 2));
    // Writing "p!" at offset 3 keeps "hel" and gives "help!".
    EXPECT_EQ("help!", RawAttribute("user.comment"));
    // The value is 5 bytes long, so a write at offset 7 leaves a gap of two bytes that is filled
    // with zeros: 5 + 2 + 2 = 9.
    ASSERT_EQ(2, node.WriteAttr("comment", B_STRING_TYPE, 7, "xy", 2));
    EXPECT_EQ(std::string("help!\0\0xy", 9), RawAttribute("user.comment"));
    // Nine bytes shrink to two, since a write at offset 0 does not keep the old tail.
    ASSERT_EQ(2, node.WriteAttr("comment", B_STRING_TYPE, 0, "hi", 2));
    EXPECT_EQ("hi", RawAttribute("user.comment"));

    memset(buffer, 0, sizeof(buffer));
    EXPECT_EQ(1, node.ReadAttr("comment", B_STRING_TYPE, 1, buffer, sizeof(buffer)));
    EXPECT_STREQ("i", buffer);
    // An offset beyond the end reads 0 bytes and is not an error, unlike a missing attribute.
    EXPECT_EQ(0, node.ReadAttr("comment", B_STRING_TYPE, 10, buffer, sizeof(buffer)));

    ASSERT_EQ(B_OK, node.RemoveAttr("comment"));
    EXPECT_EQ("<none>", RawAttribute("user.comment"));
}

TEST_F(NodeTest, AttributeErrors)
{
    char buffer[8];
    attr_info info;
    EXPECT_EQ(B_ENTRY_NOT_FOUND, node.ReadAttr("missing", B_STRING_TYPE, 0, buffer, sizeof(buffer)));
    EXPECT_EQ(B_ENTRY_NOT_FOUND, node.GetAttrInfo("missing", &info));
    EXPECT_EQ(B_ENTRY_NOT_FOUND, node.RemoveAttr("missing"));
    EXPECT_EQ(B_BAD_VALUE, node.WriteAttr("", B_STRING_TYPE, 0, "x", 1));
    EXPECT_EQ(B_BAD_VALUE, node.WriteAttr("x", B_STRING_TYPE, -1, "x", 1));
    // Linux allows 255 bytes for the whole name. With the 5 of "user." these 251 make 256, one too
    // many.
    EXPECT_EQ(B_NAME_TOO_LONG, node.WriteAttr(std::string(251, 'n').c_str(), B_STRING_TYPE, 0, "x", 1));

    std::string huge(BNode::kMaxAttributeSize + 1, 'x');
    // The limit applies to the resulting value, so one byte too much is refused, and so is a
    // single byte written at an offset equal to the limit.
    EXPECT_EQ(B_BAD_VALUE, node.WriteAttr("huge", B_RAW_TYPE, 0, huge.data(), huge.size()));
    EXPECT_EQ(B_BAD_VALUE, node.WriteAttr("huge", B_RAW_TYPE, (off_t)BNode::kMaxAttributeSize, "x", 1));
    // Neither refused write may leave a partial attribute behind.
    EXPECT_EQ(B_ENTRY_NOT_FOUND, node.GetAttrInfo("huge", &info));

    BNode unset;
    EXPECT_EQ(B_NO_INIT, unset.WriteAttr("x", B_STRING_TYPE, 0, "x", 1));
}

}  // namespace
