// Presenting on the headless screen: what reaches a window's framebuffer, on a
// 32-bit and an 8-bit screen, and after the backend made the framebuffer anew.
#include <gtest/gtest.h>

#include <vector>

#include "HeadlessControls.h"
#include "NullEvents.h"
#include "Presenter.h"

namespace kit {
namespace {

constexpr int32 kWidth = 4;
constexpr int32 kHeight = 3;

class Presenting : public testing::Test {
protected:
    void SetUp() override
    {
        fThread.Bind();
        ASSERT_EQ(B_OK, fBackend->Init(&fEvents));
        BackendWindowSettings settings;
        settings.width = kWidth;
        settings.height = kHeight;
        fWindow.handle = fBackend->CreateWindow(settings);
        fBackend->ShowWindow(fWindow.handle, true);
        fWindow.state.visible = true;
    }

    void Present(uint32 color, BRect dirty, bool reduceColors = false)
    {
        fStore.assign((size_t)kWidth * kHeight, color);
        BackingStore store;
        store.bits = (const uint8*)fStore.data();
        store.width = kWidth;
        store.height = kHeight;
        store.bytesPerRow = kWidth * 4;
        fPresenter.Present(&fWindow, store, BRegion(dirty), reduceColors);
    }

    std::vector<uint32> Shown()
    {
        std::vector<uint32> pixels;
        int32 width = 0, height = 0;
        EXPECT_EQ(B_OK, fPresenter.ReadPixels(&fWindow, &pixels, &width, &height));
        EXPECT_EQ(kWidth, width);
        EXPECT_EQ(kHeight, height);
        return pixels;
    }

    ThreadAffinity fThread;
    NullEvents fEvents;
    std::unique_ptr<DisplayBackend> fBackend = make_headless_backend();
    ServerWindow fWindow;
    Presenter fPresenter{fThread, *fBackend};
    std::vector<uint32> fStore;
};

const BRect kAll(0, 0, kWidth - 1, kHeight - 1);
const BRect kFirstPixel(0, 0, 0, 0);

TEST_F(Presenting, OnlyTheDirtyPartIsCopied)
{
    Present(0xffff0000u, kAll);
    Present(0xff0000ffu, kFirstPixel);
    std::vector<uint32> shown = Shown();
    EXPECT_EQ(0xff0000ffu, shown[0]);
    for (size_t i = 1; i < shown.size(); i++)
        EXPECT_EQ(0xffff0000u, shown[i]) << "pixel " << i;
}

// A hidden window's pixels reach its framebuffer but are not sent to the screen:
// it is presented whole, once, when shown.
TEST_F(Presenting, AHiddenWindowKeepsItsPixelsUnsent)
{
    fWindow.state.visible = false;
    Present(0xffff0000u, kAll);
    EXPECT_EQ(0xffff0000u, Shown()[0]);
    EXPECT_EQ(0, fBackend->Headless()->UpdatesSent(fWindow.handle));
}

// Resized and back between two presents, the window has its old size but pixels
// made anew, maybe at the same address: all of it is to be filled again.
TEST_F(Presenting, AFramebufferMadeAnewIsFilledWhole)
{
    Present(0xffff0000u, kAll);
    fBackend->ResizeWindow(fWindow.handle, kHeight, kWidth);
    fBackend->ResizeWindow(fWindow.handle, kWidth, kHeight);
    Present(0xffff0000u, kFirstPixel);
    std::vector<uint32> shown = Shown();
    for (size_t i = 0; i < shown.size(); i++)
        EXPECT_EQ(0xffff0000u, shown[i]) << "pixel " << i;
}

TEST_F(Presenting, TheEightBitScreenShowsTheNearestPaletteColour)
{
    struct Case {
        uint32 drawn;
        uint32 shown;
    };
    const Case cases[] = {
        {0xff336699u, 0xff336699u},  // in the colour cube: itself
        {0xfffa0505u, 0xffff0000u},  // next to the cube's red
        {0xff929292u, 0xff909090u},  // next to a grey of the palette
    };
    for (const Case& c : cases) {
        Present(c.drawn, kAll, true);
        EXPECT_EQ(c.shown, Shown()[5]) << std::hex << c.drawn;
    }
}

}  // namespace
}  // namespace kit
