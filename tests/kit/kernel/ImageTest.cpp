/*
 * Loads a small shared library as an add-on and checks what the image calls report about it:
 * symbols by kind, name, inode and text range, its place in the list of images, and the status
 * codes of failed loads. The image id returned by load_add_on ties the calls together, and it must
 * be refused once the image is unloaded. Two helpers copy the image list into a vector and search
 * it by the end of a path, so a test can inspect the list as it stood at one moment.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "OS.h"
#include "image.h"

namespace {

// The bare-name test compares the reported path with this string character for character, so the
// directory has to be spelled as the loader reports it.
const std::string kFixture = std::string(KERNEL_ADDON_DIR) + "/libkernelfixture.so";

std::string executable_path()
{
    char path[PATH_MAX] = {};
    // readlink adds no terminator; the zeroed array and the byte held back supply it. If the call
    // fails, the result is an empty string.
    readlink("/proc/self/exe", path, sizeof(path) - 1);
    return path;
}

std::vector<image_info> all_images()
{
    std::vector<image_info> images;
    // A cookie of 0 starts the listing and each call moves it on; team 0 means the calling team.
    int32 cookie = 0;
    image_info info;
    while (get_next_image_info(0, &cookie, &info) == B_OK)
        images.push_back(info);
    return images;
}

// Returns a pointer into the caller's vector, valid only as long as that vector is. A leading
// slash in nameEnd makes the whole file name match: "/liba.so" does not find "/x/myliba.so".
const image_info* find_image(const std::vector<image_info>& images, const std::string& nameEnd)
{
    for (const image_info& info : images) {
        const std::string name = info.name;
        // The length test comes first because the subtraction would wrap around for a name shorter
        // than nameEnd.
        if (name.size() >= nameEnd.size() && name.compare(name.size() - nameEnd.size(), nameEnd.size(), nameEnd) == 0)
            return &info;
    }
    return nullptr;
}

TEST(ImageTest, AddOnByPathGivesItsSymbols)
{
    const image_id image = load_add_on(kFixture.c_str());
    ASSERT_GT(image, 0);

    void* function = nullptr;
    ASSERT_EQ(B_OK, get_image_symbol(image, "fixture_answer", B_SYMBOL_TYPE_TEXT, &function));
    EXPECT_EQ(42, reinterpret_cast<int32 (*)()>(function)());
    void* variable = nullptr;
    ASSERT_EQ(B_OK, get_image_symbol(image, "fixture_counter", B_SYMBOL_TYPE_DATA, &variable));
    EXPECT_EQ(7, *static_cast<int32*>(variable));
    EXPECT_EQ(B_OK, get_image_symbol(image, "fixture_counter", B_SYMBOL_TYPE_ANY, &variable));

    // A symbol that exists but is of the other kind counts as missing: a variable is not found as
    // text.
    void* wrong = nullptr;
    EXPECT_EQ(B_MISSING_SYMBOL, get_image_symbol(image, "fixture_counter", B_SYMBOL_TYPE_TEXT, &wrong));
    EXPECT_EQ(B_MISSING_SYMBOL, get_image_symbol(image, "no_such_symbol", B_SYMBOL_TYPE_ANY, &wrong));
    // Defined by a library the add-on uses, not by the add-on.
    EXPECT_EQ(B_MISSING_SYMBOL, get_image_symbol(image, "malloc", B_SYMBOL_TYPE_ANY, &wrong));

    image_info info;
    ASSERT_EQ(B_OK, get_image_info(image, &info));
    EXPECT_EQ(image, info.id);
    EXPECT_EQ(B_ADD_ON_IMAGE, info.type);
    EXPECT_STREQ(kFixture.c_str(), info.name);
    struct stat status;
    ASSERT_EQ(0, stat(kFixture.c_str(), &status));
    EXPECT_EQ(status.st_ino, info.node);
    EXPECT_NE(nullptr, info.text);
    EXPECT_GT(info.text_size, 0);
    // The function's address has to lie in the half-open range from text to text + text_size.
    EXPECT_LE((char*)info.text, (char*)function);
    EXPECT_LT((char*)function, (char*)info.text + info.text_size);

    EXPECT_EQ(B_OK, unload_add_on(image));
    // From here on function and variable point into an unloaded library and must not be used.
    EXPECT_EQ(B_BAD_IMAGE_ID, unload_add_on(image));
    EXPECT_EQ(B_BAD_IMAGE_ID, get_image_info(image, &info));
    EXPECT_EQ(B_BAD_IMAGE_ID, get_image_symbol(image, "fixture_answer", B_SYMBOL_TYPE_ANY, &wrong));
}

TEST(ImageTest, BareNameIsFoundThroughTheExecutablesRunPath)
{
    const image_id image = load_add_on("libkernelfixture.so");
    ASSERT_GT(image, 0);
    image_info info;
    ASSERT_EQ(B_OK, get_image_info(image, &info));
    EXPECT_STREQ(kFixture.c_str(), info.name);
    void* function = nullptr;
    EXPECT_EQ(B_OK, get_image_symbol(image, "fixture_answer", B_SYMBOL_TYPE_TEXT, &function));
    EXPECT_EQ(B_OK, unload_add_on(image));
}

TEST(ImageTest, FailuresAreStatusCodes)
{
    // The failures differ in how far loading gets: no such file, a library with an undefined
    // function, a readable file that is no ELF object, and an empty path.
    const struct {
        const char* path;
        status_t status;
    } cases[] = {
        {"/nonexistent/folder/libmissing.so", B_ENTRY_NOT_FOUND},
        {"libnobodyhasthisname.so", B_ENTRY_NOT_FOUND},
        {"libkernelunresolved.so", B_MISSING_SYMBOL},
        {"/proc/self/status", B_NOT_AN_EXECUTABLE},
        {"", B_BAD_VALUE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.status, load_add_on(c.path)) << c.path;
    EXPECT_EQ(B_BAD_VALUE, load_add_on(nullptr));
}

TEST(ImageTest, ImagesListTheExecutableFirstThenLibrariesAndAddOns)
{
    const image_id addOn = load_add_on(kFixture.c_str());
    ASSERT_GT(addOn, 0);
    const std::vector<image_info> images = all_images();
    // At least the executable, the kit's support library and the add-on must be there.
    ASSERT_GE(images.size(), 3u);

    EXPECT_EQ(B_APP_IMAGE, images[0].type);
    EXPECT_EQ(executable_path(), images[0].name);

    const image_info* kit = find_image(images, "/libvistrel-support.so");
    ASSERT_NE(nullptr, kit);
    EXPECT_EQ(B_LIBRARY_IMAGE, kit->type);
    const image_info* fixture = find_image(images, "/libkernelfixture.so");
    ASSERT_NE(nullptr, fixture);
    EXPECT_EQ(B_ADD_ON_IMAGE, fixture->type);
    EXPECT_EQ(addOn, fixture->id);

    // Listed ids stay valid for get_image_info.
    image_info again;
    ASSERT_EQ(B_OK, get_image_info(kit->id, &again));
    EXPECT_STREQ(kit->name, again.name);
    ASSERT_EQ(B_OK, get_image_info(images[0].id, &again));
    EXPECT_EQ(B_APP_IMAGE, again.type);

    EXPECT_EQ(B_OK, unload_add_on(addOn));
    // The pointer would dangle after this statement, as the vector is a temporary; it is only
    // compared with null.
    EXPECT_EQ(nullptr, find_image(all_images(), "/libkernelfixture.so"));

    int32 cookie = 0;
    image_info info;
    // Any id but the caller's own will do here; the refusal is expected before any image is
    // returned.
    EXPECT_EQ(B_BAD_TEAM_ID, get_next_image_info(current_team() + 1, &cookie, &info));
    EXPECT_EQ(B_OK, get_next_image_info(current_team(), &cookie, &info));
}

}  // namespace
