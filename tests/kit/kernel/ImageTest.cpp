#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <string>

#include "OS.h"
#include "image.h"

namespace {

std::string FixturePath()
{
    return std::string(VISTREL_BUILD_DIR) + "/tests/fixture-addons/libkernel_fixture.so";
}

int CallAnswer(image_id image)
{
    void* symbol = NULL;
    if (get_image_symbol(image, "fixture_answer", B_SYMBOL_TYPE_TEXT, &symbol) != B_OK)
        return -1;
    return reinterpret_cast<int (*)()>(symbol)();
}

}  // namespace

TEST(Image, LoadsByPathAndBareName)
{
    image_id byPath = load_add_on(FixturePath().c_str());
    ASSERT_GE(byPath, 0);
    EXPECT_EQ(CallAnswer(byPath), 42);
    void* missing = NULL;
    EXPECT_EQ(get_image_symbol(byPath, "no_such_symbol", B_SYMBOL_TYPE_TEXT, &missing), B_MISSING_SYMBOL);
    EXPECT_EQ(unload_add_on(byPath), B_OK);
    EXPECT_EQ(unload_add_on(byPath), B_BAD_IMAGE_ID);

    // The bare name is found through the executable's run path.
    image_id byName = load_add_on("libkernel_fixture.so");
    ASSERT_GE(byName, 0);
    EXPECT_EQ(CallAnswer(byName), 42);
    unload_add_on(byName);
}

TEST(Image, MissingFilesFail)
{
    EXPECT_LT(load_add_on("/nonexistent/libnothing.so"), 0);
    EXPECT_LT(load_add_on("libnothing-at-all.so"), 0);
    EXPECT_LT(load_add_on("/etc/hostname"), 0);  // not a shared object
}

TEST(Image, ListsTheExecutableFirstThenAddOns)
{
    image_id addOn = load_add_on(FixturePath().c_str());
    ASSERT_GE(addOn, 0);
    int32 cookie = 0;
    image_info info;
    ASSERT_EQ(get_next_image_info(0, &cookie, &info), B_OK);
    EXPECT_EQ(info.type, B_APP_IMAGE);
    char exe[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    ASSERT_GT(length, 0);
    exe[length] = '\0';
    EXPECT_STREQ(info.name, exe);

    bool sawAddOn = false;
    bool sawLibrary = false;
    while (get_next_image_info(current_team(), &cookie, &info) == B_OK) {
        if (info.type == B_ADD_ON_IMAGE && info.id == addOn)
            sawAddOn = std::string(info.name).find("libkernel_fixture.so") != std::string::npos;
        if (info.type == B_LIBRARY_IMAGE && std::string(info.name).find("vistrel-support") != std::string::npos)
            sawLibrary = true;
    }
    EXPECT_TRUE(sawAddOn);
    EXPECT_TRUE(sawLibrary);
    unload_add_on(addOn);
}
