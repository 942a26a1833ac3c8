// The backend contract as the headless screen keeps it: the backends by name, the
// clipboard in memory, and a framebuffer generation that changes exactly when the
// window's pixels are made anew.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "DisplayBackend.h"
#include "HeadlessControls.h"
#include "NullEvents.h"

namespace kit {
namespace {

TEST(DisplayBackends, TheTableNamesTheDesktopFirstAndTheHeadlessScreen)
{
    const std::vector<BackendFactory>& backends = display_backends();
    // An ASSERT and not an EXPECT, because the lines below index up to 2 and must not run on a
    // shorter table.
    ASSERT_EQ(3u, backends.size());
    EXPECT_STREQ("sdl", backends[0].name);
    EXPECT_STREQ("x11", backends[1].name);
    EXPECT_STREQ("headless", backends[2].name);
    std::unique_ptr<DisplayBackend> headless = backends[2].create();
    EXPECT_STREQ("headless", headless->Name());
    EXPECT_NE(nullptr, headless->Headless()) << "the headless screen offers its test controls";
}

TEST(DisplayBackends, TheHeadlessClipboardKeepsTextInMemory)
{
    NullEvents events;
    std::unique_ptr<DisplayBackend> backend = make_headless_backend();
    ASSERT_EQ(B_OK, backend->Init(&events));
    // Filled beforehand so that a later match can only come from ClipboardText() replacing the
    // contents.
    std::string text = "left over";
    EXPECT_FALSE(backend->ClipboardText(&text)) << "nothing was copied yet";
    // The two escaped bytes are one accented letter in UTF-8; the text must come back byte for
    // byte.
    backend->SetClipboardText("caf\xc3\xa9 au lait");
    ASSERT_TRUE(backend->ClipboardText(&text));
    EXPECT_EQ("caf\xc3\xa9 au lait", text);
    // The return value tells an empty clipboard text from none at all: false before the first
    // copy, true here although the text is empty.
    backend->SetClipboardText("");
    ASSERT_TRUE(backend->ClipboardText(&text)) << "an empty copy is still a copy";
    EXPECT_EQ("", text);
}

TEST(DisplayBackends, AFramebufferMadeAnewHasANewGeneration)
{
    // Declared before the backend, which is given its address in Init(), so it is destroyed after
    // the backend.
    NullEvents events;
    std::unique_ptr<DisplayBackend> backend = make_headless_backend();
    ASSERT_EQ(B_OK, backend->Init(&events));
    BackendWindowSettings settings;
    settings.width = 20;
    settings.height = 10;
    uint32 window = backend->CreateWindow(settings);
    Framebuffer first, again, resized, back;
    ASSERT_EQ(B_OK, backend->GetFramebuffer(window, &first));
    // Asking again without any change in between must give the same generation; reading the
    // framebuffer does not count as making it anew.
    ASSERT_EQ(B_OK, backend->GetFramebuffer(window, &again));
    EXPECT_EQ(first.generation, again.generation);
    backend->ResizeWindow(window, 20, 10);
    ASSERT_EQ(B_OK, backend->GetFramebuffer(window, &again));
    EXPECT_EQ(first.generation, again.generation) << "the same size keeps the pixels";
    // 10 by 20 has the same 200 pixels as 20 by 10, so comparing only the pixel count would miss
    // this change. Width and height both have to be looked at.
    backend->ResizeWindow(window, 10, 20);
    ASSERT_EQ(B_OK, backend->GetFramebuffer(window, &resized));
    EXPECT_NE(first.generation, resized.generation);
    EXPECT_EQ(10, resized.width);
    // Back to 20 by 10, the generation must differ from both earlier ones. It therefore can't be
    // worked out from the size, and whoever holds on to pixels can compare generations alone to
    // learn that they were replaced.
    backend->ResizeWindow(window, 20, 10);
    ASSERT_EQ(B_OK, backend->GetFramebuffer(window, &back));
    EXPECT_NE(first.generation, back.generation) << "the size of before, yet new pixels";
    EXPECT_NE(resized.generation, back.generation);
}

}  // namespace
}  // namespace kit
