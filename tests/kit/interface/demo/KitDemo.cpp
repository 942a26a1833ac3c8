// A small program of the kit, not the viewer: one window shows a picture-like
// gradient drawn from a bitmap, with a caption; the other shows text in the kit's
// three fonts. Ctrl+Q or closing both windows ends it.
#include <atomic>
#include <cstdio>
#include <memory>

#include "Application.h"
#include "Bitmap.h"
#include "Font.h"
#include "InterfaceDefs.h"
#include "Message.h"
#include "View.h"
#include "Window.h"

namespace {

constexpr int32 kPictureWidth = 320;
// The caption, the hill's base at y 199 and the first window's frame repeat these sizes as plain
// numbers, so they change together.
constexpr int32 kPictureHeight = 200;

// The colour of the gradient at a pixel: red grows to the right, green downward,
// blue along the other diagonal.
rgb_color gradient_at(int32 x, int32 y)
{
    // Dividing by size minus one makes the last pixel reach the full range: x 319 gives red 319 *
    // 255 / 319 = 255. Blue falls from 255 at (0, 0) to 0 at (319, 199), where x + y is 518.
    return make_color((uint8)(x * 255 / (kPictureWidth - 1)), (uint8)(y * 255 / (kPictureHeight - 1)),
                      (uint8)(255 - (x + y) * 255 / (kPictureWidth + kPictureHeight - 2)));
}

std::unique_ptr<BBitmap> make_gradient()
{
    std::unique_ptr<BBitmap> bitmap(new BBitmap(BRect(0, 0, kPictureWidth - 1, kPictureHeight - 1), B_RGB32));
    for (int32 y = 0; y < kPictureHeight; y++) {
        // Rows are stepped by BytesPerRow, since a row may be padded beyond its pixels.
        uint8* row = (uint8*)bitmap->Bits() + y * bitmap->BytesPerRow();
        for (int32 x = 0; x < kPictureWidth; x++) {
            rgb_color c = gradient_at(x, y);
            // B_RGB32 keeps its bytes in memory as blue, green, red, then the unused or alpha
            // byte.
            row[x * 4] = c.blue;
            row[x * 4 + 1] = c.green;
            row[x * 4 + 2] = c.red;
            row[x * 4 + 3] = 255;
        }
    }
    return bitmap;
}

class GradientView : public BView {
public:
    explicit GradientView(BRect frame) : BView(frame, "gradient", B_FOLLOW_ALL, B_WILL_DRAW), fPicture(make_gradient())
    {
        SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
    }

    void Draw(BRect update) override
    {
        // Only the part of the picture inside the update is copied. Using one rectangle as both
        // source and destination keeps it unscaled at the view's origin; an update wholly below
        // row 199 gives an invalid rectangle and skips the copy.
        BRect picture = fPicture->Bounds() & update;
        if (picture.IsValid())
            DrawBitmap(fPicture.get(), picture, picture);
        SetHighColor(255, 220, 64);
        FillEllipse(BRect(250, 20, 289, 59));
        SetHighColor(40, 60, 40);
        BPoint hill[3] = {BPoint(0, 199), BPoint(90, 120), BPoint(180, 199)};
        FillPolygon(hill, 3);
        SetHighColor(0, 0, 0);
        // Smoothed glyph edges blend toward the low colour, so it matches the background.
        SetLowColor(ViewColor());
        SetFont(be_plain_font);
        DrawString("A gradient, 320 x 200 pixels", BPoint(10, 225));
    }

private:
    std::unique_ptr<BBitmap> fPicture;
};

class TextView : public BView {
public:
    explicit TextView(BRect frame) : BView(frame, "text", B_FOLLOW_ALL, B_WILL_DRAW)
    {
        SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
    }

    void Draw(BRect) override
    {
        struct Line {
            const BFont* font;
            const char* text;
        } lines[] = {
            {be_bold_font, "Vistrel kit"},
            {be_plain_font, "Plain text in DejaVu Sans."},
            {be_plain_font, "Loading\xE2\x80\xA6 (an ellipsis)"},
            {be_fixed_font, "Fixed: 0123456789"},
        };
        SetHighColor(0, 0, 0);
        float y = 10;
        for (const Line& line : lines) {
            SetFont(line.font);
            font_height height;
            GetFontHeight(&height);
            // DrawString takes a baseline, so y moves from the line's top down by the ascent. With
            // ascent 12, descent 3 and leading 0, the first baseline is 22 and the next line's top
            // is 33.
            y += height.ascent;
            DrawString(line.text, BPoint(12, y));
            y += height.descent + height.leading + 8;
        }
        SetHighColor(0, 0, 229);
        StrokeRect(Bounds().InsetByCopy(4, 4));
    }
};

// Atomic because each window's QuitRequested runs in that window's own thread.
std::atomic<int32> sOpenWindows(0);

class DemoWindow : public BWindow {
public:
    DemoWindow(BRect frame, const char* title) : BWindow(frame, title, B_TITLED_WINDOW, B_NOT_ZOOMABLE)
    {
        sOpenWindows++;
    }
    bool QuitRequested() override
    {
        // The decrement and test are one step, so just one closing window sees zero: 2, 1, 0.
        if (--sOpenWindows == 0)
            be_app->PostMessage(B_QUIT_REQUESTED);
        return true;
    }
};

class DemoApplication : public BApplication {
public:
    DemoApplication() : BApplication("application/x-vnd.vistrel-kit-demo") {}

    void ReadyToRun() override
    {
        BWindow* gradient = new DemoWindow(BRect(40, 40, 359, 279), "Gradient");
        // The window owns its added view, and deletes itself when it quits. Children are added
        // before Show starts the window's thread.
        gradient->AddChild(new GradientView(gradient->Bounds()));
        gradient->Show();
        BWindow* text = new DemoWindow(BRect(420, 40, 719, 239), "Text");
        text->AddChild(new TextView(text->Bounds()));
        text->Show();
    }
};

}  // namespace

int main()
{
    // The application object must exist before any window is made; Run calls ReadyToRun and
    // returns after the quit.
    DemoApplication application;
    application.Run();
    return 0;
}
