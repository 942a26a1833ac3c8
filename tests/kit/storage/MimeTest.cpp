/*
 * Checks MIME type names and how they are stored on files. BMimeType is tested by itself for
 * syntax, supertypes and comparison. The node info tests then write and read the type of real
 * files, using getxattr and setxattr directly to see, or prepare, the user.mime_type attribute
 * behind the classes. That way a mistake made equally in writing and reading would still show.
 */
#include <string>
#include <sys/xattr.h>

#include <gtest/gtest.h>

#include "AppFileInfo.h"
#include "Directory.h"
#include "File.h"
#include "Mime.h"
#include "NodeInfo.h"
#include "TempFolder.h"

using test::TempFolder;

namespace {

TEST(MimeTypeTest, ValidTypes)
{
    // A type is one or two non-empty parts divided by a single slash. Spaces, semicolons, control
    // characters and bytes outside ASCII are refused, and a supertype alone is accepted.
    struct Case {
        const char* type;
        bool valid;
    } cases[] = {
        {"image/png", true},
        {"image/x-portable-anymap", true},
        {"application/vnd.brum-vistrel", true},
        {"image/svg+xml", true},
        {"image", true},
        {"", false},
        {nullptr, false},
        {"/png", false},
        {"image/", false},
        {"image/png/x", false},
        {"ima ge/png", false},
        {"image/p;ng", false},
        {"image/p\x01ng", false},
        {"image/p\xc3\xa9ng", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type == nullptr ? "NULL" : c.type);
        EXPECT_EQ(c.valid, BMimeType::IsValid(c.type));
        BMimeType type(c.type);
        // Construction must agree with IsValid: a refused string leaves the object unset, with a
        // null Type.
        EXPECT_EQ(c.valid ? B_OK : B_BAD_VALUE, type.InitCheck());
        EXPECT_EQ(c.valid, type.Type() != nullptr);
    }
    // "image/" has 6 characters, so the whole is B_MIME_TYPE_LENGTH - 1 long and leaves one byte
    // for the terminator. One more character is too many.
    std::string longest = "image/" + std::string(B_MIME_TYPE_LENGTH - 7, 'x');
    EXPECT_TRUE(BMimeType::IsValid(longest.c_str()));
    EXPECT_FALSE(BMimeType::IsValid((longest + "x").c_str()));
}

TEST(MimeTypeTest, SupertypeAndComparison)
{
    BMimeType png("image/png");
    BMimeType super;
    ASSERT_EQ(B_OK, png.GetSupertype(&super));
    EXPECT_STREQ("image", super.Type());
    EXPECT_TRUE(super.IsSupertypeOnly());
    EXPECT_FALSE(png.IsSupertypeOnly());
    // A bare supertype has no supertype of its own, and here the object is its own output argument
    // too.
    EXPECT_EQ(B_BAD_VALUE, super.GetSupertype(&super));

    // Case does not matter when types are compared.
    EXPECT_TRUE(png == "IMAGE/PNG");
    EXPECT_TRUE(png == BMimeType("image/png"));
    EXPECT_FALSE(png == "image/jpeg");

    BMimeType empty;
    EXPECT_EQ(B_NO_INIT, empty.InitCheck());
    EXPECT_EQ(nullptr, empty.Type());
    EXPECT_FALSE(empty == png);
}

std::string raw_mime_type(const std::string& path)
{
    char value[512];
    ssize_t length = getxattr(path.c_str(), "user.mime_type", value, sizeof(value));
    return length < 0 ? "<none>" : std::string(value, length);
}

TEST(NodeInfoTest, TypeIsTheDesktopsMimeAttribute)
{
    TempFolder temp;
    BDirectory dir(temp.Path().c_str());
    BFile file;
    ASSERT_EQ(B_OK, dir.CreateFile("saved.png", &file, false));

    BAppFileInfo info(&file);
    ASSERT_EQ(B_OK, info.InitCheck());
    ASSERT_EQ(B_OK, info.SetType("image/png"));
    EXPECT_EQ("image/png", raw_mime_type(temp.Path("saved.png")));  // no terminating zero
    char type[B_MIME_TYPE_LENGTH];
    ASSERT_EQ(B_OK, info.GetType(type));
    EXPECT_STREQ("image/png", type);

    // A refused type must leave the one already stored untouched.
    EXPECT_EQ(B_BAD_VALUE, info.SetType("not a type"));
    EXPECT_EQ("image/png", raw_mime_type(temp.Path("saved.png")));

    // Null removes the attribute altogether, so a later GetType finds no entry.
    ASSERT_EQ(B_OK, info.SetType(nullptr));
    EXPECT_EQ("<none>", raw_mime_type(temp.Path("saved.png")));
    EXPECT_EQ(B_ENTRY_NOT_FOUND, info.GetType(type));
}

TEST(NodeInfoTest, TypesWrittenByOthersAreReadWithCare)
{
    TempFolder temp;
    temp.WriteFile("pic", "");
    std::string path = temp.Path("pic");
    BNode node(path.c_str());
    BNodeInfo info(&node);
    char type[B_MIME_TYPE_LENGTH];
    // The lengths are given explicitly so that the zero bytes are kept: "image/gif" and its zero
    // make 10 bytes. One zero at the end is accepted, one in the middle is not.
    struct Case {
        std::string stored;
        status_t expected;
        const char* type;
    } cases[] = {
        {std::string("image/gif\0", 10), B_OK, "image/gif"},  // with the platform's zero
        {"", B_BAD_DATA, nullptr},
        {std::string("image/\0gif", 10), B_BAD_DATA, nullptr},
        {"image/" + std::string(300, 'x'), B_BAD_DATA, nullptr},  // longer than any type
        {"two words", B_BAD_DATA, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // Flags of 0 create the attribute or replace the value left by the previous case.
        ASSERT_EQ(0, setxattr(path.c_str(), "user.mime_type", c.stored.data(), c.stored.size(), 0));
        EXPECT_EQ(c.expected, info.GetType(type));
        // The buffer is compared just for the case that succeeds; nothing is expected of it after
        // an error.
        if (c.type != nullptr) {
            EXPECT_STREQ(c.type, type);
        }
    }
    // The info object needs an initialised node, so null and an unset node are both refused at
    // construction.
    EXPECT_EQ(B_BAD_VALUE, BNodeInfo(nullptr).InitCheck());
    BNode unset;
    EXPECT_EQ(B_BAD_VALUE, BNodeInfo(&unset).InitCheck());
}

// /proc keeps no user attributes; find a file there that really refuses them.
const char* file_refusing_user_attributes()
{
    static const char* candidates[] = {"/proc/self/comm", "/proc/self/status", "/proc/version"};
    for (const char* candidate : candidates) {
        // ENOTSUP alone counts. Any other error, such as missing permission, would not show that
        // the file system keeps no user attributes.
        if (setxattr(candidate, "user.vistrel_probe", "x", 1, 0) != 0 && errno == ENOTSUP)
            return candidate;
    }
    return nullptr;
}

TEST(NodeInfoTest, SetTypeFailsWhereNoUserAttributesAreKept)
{
    const char* path = file_refusing_user_attributes();
    // Without such a file the case cannot be produced, so the test is skipped rather than failed.
    if (path == nullptr)
        GTEST_SKIP() << "no file here refuses user extended attributes";
    BFile file(path, B_READ_ONLY);
    ASSERT_EQ(B_OK, file.InitCheck());
    BAppFileInfo info(&file);
    // The failure has to reach the caller, who would otherwise believe that the type was saved.
    EXPECT_EQ(B_UNSUPPORTED, info.SetType("image/png"));
    char type[B_MIME_TYPE_LENGTH];
    EXPECT_NE(B_OK, info.GetType(type));
}

}  // namespace
