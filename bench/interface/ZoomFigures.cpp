// The speed and memory of scaled drawing, measured in one run on the headless
// screen, for the side-by-side table (scripts/bench.sh zoom):
//
//   fit24     a finished 24-megapixel picture fitted into a 1200 x 800 view the first
//             time (the reductions it needs included), and ImageMagick's
//             MagickResizeImage with the box filter on the same pixels in memory
//   redraw    a 1920 x 1080 view redrawn after the first time, fitted and at several
//             zooms (the slowest is the figure)
//   zoom225   every step of the zoom ladder on a 225-megapixel picture, once its
//             reductions exist (the slowest is the figure)
//   build225  the reductions of the 225-megapixel picture made on one core and on all
//   memory    the reductions' memory over the picture's pixel memory
//
// Each figure is the best of several rounds, printed as "name seconds [note]" lines.
// Run with MAGICK_THREAD_LIMIT=1 for ImageMagick's single-thread figure.
#include <wand/MagickWand.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "BitmapPyramid.h"
#include "ConversionWorkers.h"
#include "ScaledDrawing.h"
#include "View.h"
#include "Window.h"

namespace {

using Clock = std::chrono::steady_clock;

const int32 kFitWidth = 6000, kFitHeight = 4000;
const int32 kHugeSide = 15000;
// A zoom ladder of the usual steps below and above one to one.
const double kLadder[] = {1.0 / 16, 1.0 / 12, 1.0 / 8, 1.0 / 6, 1.0 / 4, 1.0 / 3, 1.0 / 2, 2.0 / 3, 1, 1.5, 2, 3, 4};

double seconds_since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double best_of(int rounds, const std::function<double()>& round)
{
    double best = 1e30;
    for (int i = 0; i < rounds; i++)
        best = std::min(best, round());
    return best;
}

// Gradients with fine grain, filled on the pixel workers.
std::unique_ptr<BBitmap> make_picture(int32 width, int32 height)
{
    std::unique_ptr<BBitmap> picture(new BBitmap(BRect(0, 0, width - 1, height - 1), B_RGB32));
    uint8* bits = (uint8*)picture->Bits();
    int32 bytesPerRow = picture->BytesPerRow();
    const int parts = 64;
    ConversionWorkers::Shared().Run(parts, [&](int part) {
        for (int32 y = part; y < height; y += parts) {
            uint32* row = (uint32*)(void*)(bits + (size_t)y * bytesPerRow);
            uint32 state = (uint32)y * 2654435761u;
            for (int32 x = 0; x < width; x++) {
                state = state * 1664525u + 1013904223u;
                uint32 grain = (state >> 28);
                uint32 r = (uint32)(x * 255 / width) ^ grain, g = (uint32)(y * 255 / height) + grain / 2,
                       b = ((x / 37 + y / 23) & 1) ? 200 : 40;
                row[x] = 0xff000000u | (std::min(r, 255u) << 16) | (std::min(g, 255u) << 8) | b;
            }
        }
    });
    return picture;
}

// A shown window on the headless screen with one view the size of the window; the
// benchmark thread locks it and draws, as a window's own thread would.
struct Stage {
    BWindow* window;
    BView* view;

    Stage(int32 width, int32 height)
    {
        window = new BWindow(BRect(0, 0, width - 1, height - 1), "zoom", B_TITLED_WINDOW, B_NOT_RESIZABLE);
        view = new BView(window->Bounds(), "picture", B_FOLLOW_ALL, B_WILL_DRAW);
        view->SetViewColor(B_TRANSPARENT_32_BIT);
        window->AddChild(view);
        window->Show();
    }
    ~Stage()
    {
        window->Lock();
        window->Quit();
    }

    // Draws the picture at `zoom` with the picture point `centre` in the middle of
    // the view, and waits until the screen has it.
    double Draw(const BBitmap* picture, double zoom, BPoint centre)
    {
        BRect bounds = picture->Bounds();
        BRect zoomed(0, 0, (float)((bounds.Width() + 1) * zoom - 1), (float)((bounds.Height() + 1) * zoom - 1));
        BRect frame = view->Bounds();
        float left = std::round((float)(centre.x * zoom) - frame.Width() / 2);
        float top = std::round((float)(centre.y * zoom) - frame.Height() / 2);
        window->Lock();
        auto start = Clock::now();
        view->DrawBitmap(picture, bounds, zoomed.OffsetByCopy(-left, -top));
        window->Sync();
        double seconds = seconds_since(start);
        window->Unlock();
        return seconds;
    }
};

// ImageMagick's box-filter resize of the same pixels, already in memory.
double magick_box_seconds(const BBitmap* picture, int32 width, int32 height)
{
    MagickWandGenesis();
    MagickWand* source = NewMagickWand();
    int32 pictureWidth = picture->Bounds().IntegerWidth() + 1, pictureHeight = picture->Bounds().IntegerHeight() + 1;
    if (MagickConstituteImage(source, (size_t)pictureWidth, (size_t)pictureHeight, "BGRA", CharPixel,
                              kit::BitmapInternals::Pixels(picture))
        == MagickFalse)
        return NAN;
    double best = best_of(3, [&] {
        MagickWand* copy = CloneMagickWand(source);
        auto start = Clock::now();
        MagickResizeImage(copy, (size_t)width, (size_t)height, BoxFilter, 1.0);
        double seconds = seconds_since(start);
        DestroyMagickWand(copy);
        return seconds;
    });
    DestroyMagickWand(source);
    MagickWandTerminus();
    return best;
}

void print(const char* name, double value, const std::string& note = "")
{
    printf("%s %.6f %s\n", name, value, note.c_str());
    fflush(stdout);
}

void fit24()
{
    std::unique_ptr<BBitmap> picture = make_picture(kFitWidth, kFitHeight);
    Stage stage(1200, 800);
    BPoint centre(kFitWidth / 2, kFitHeight / 2);
    // Each round draws a fresh copy, so that its reductions are made anew.
    double first = best_of(3, [&] {
        std::unique_ptr<BBitmap> fresh(new BBitmap(picture->Bounds(), B_RGB32));
        memcpy(fresh->Bits(), picture->Bits(), (size_t)picture->BitsLength());
        return stage.Draw(fresh.get(), 0.2, centre);
    });
    double ladder = best_of(3, [&] {
        std::unique_ptr<BBitmap> fresh(new BBitmap(picture->Bounds(), B_RGB32));
        memcpy(fresh->Bits(), picture->Bits(), (size_t)picture->BitsLength());
        return stage.Draw(fresh.get(), 1.0 / 6, centre);
    });
    print("fit24", first, "20 %, the window's own scale");
    print("fit24ladder", ladder, "16.7 %, the ladder's step");
    print("magick", magick_box_seconds(picture.get(), 1200, 800));
}

void redraw()
{
    std::unique_ptr<BBitmap> picture = make_picture(kFitWidth, kFitHeight);
    Stage stage(1920, 1080);
    BPoint centre(kFitWidth / 2, kFitHeight / 2);
    struct Zoom {
        double zoom;
        const char* label;
    };
    const Zoom zooms[] = {{1080.0 / kFitHeight, "fitted 27 %"},
                          {0.25, "25 %"},
                          {1.0 / 3, "33 %"},
                          {2.0 / 3, "67 %"},
                          {1, "100 %"},
                          {2.5, "250 %"}};
    double worst = 0;
    std::string all, worstLabel;
    for (const Zoom& zoom : zooms) {
        stage.Draw(picture.get(), zoom.zoom, centre);
        double seconds = best_of(5, [&] { return stage.Draw(picture.get(), zoom.zoom, centre); });
        char text[64];
        snprintf(text, sizeof(text), "%s%s %.1f ms", all.empty() ? "" : ", ", zoom.label, seconds * 1e3);
        all += text;
        if (seconds > worst)
            worst = seconds, worstLabel = zoom.label;
    }
    print("redraw", worst, worstLabel + " slowest; " + all);
}

void huge()
{
    std::unique_ptr<BBitmap> picture = make_picture(kHugeSide, kHugeSide);
    print("memorybefore", (double)kit::ScaledDrawingMemory(picture.get()));
    double one = best_of(2, [&] {
        kit::BitmapPyramid pyramid(picture.get());
        std::lock_guard<std::mutex> lock(pyramid.Lock());
        auto start = Clock::now();
        pyramid.Prepare(false);
        return seconds_since(start);
    });
    double all = best_of(3, [&] {
        kit::BitmapPyramid pyramid(picture.get());
        std::lock_guard<std::mutex> lock(pyramid.Lock());
        auto start = Clock::now();
        pyramid.Prepare(true);
        return seconds_since(start);
    });
    print("build225one", one);
    print("build225all", all, std::to_string(ConversionWorkers::Shared().Parallelism()) + " cores");

    Stage stage(1920, 1080);
    BPoint centre(kHugeSide / 2, kHugeSide / 2);
    stage.Draw(picture.get(), 1.0 / 16, centre);  // the reductions are made here
    double worst = 0;
    std::string worstLabel;
    for (int pass = 0; pass < 2; pass++)
        for (double zoom : kLadder) {
            double seconds = stage.Draw(picture.get(), zoom, centre);
            if (pass == 1 && seconds > worst) {
                worst = seconds;
                char label[32];
                snprintf(label, sizeof(label), "at %.1f %%", zoom * 100);
                worstLabel = label;
            }
        }
    print("zoom225", worst, worstLabel);
    // A ladder of quarter octaves has no step whose footprints fit a reduction's
    // blocks: every step reads the picture itself.
    double quarter = 0;
    for (int k = 16; k >= 1; k--)
        quarter = std::max(quarter, stage.Draw(picture.get(), std::pow(2.0, -k / 4.0), centre));
    print("zoom225quarter", quarter);
    print("memory", (double)kit::ScaledDrawingMemory(picture.get()) / picture->BitsLength());
}

}  // namespace

int main(int argc, char** argv)
{
    setenv("VISTREL_DISPLAY", "headless", 0);
    std::string only = argc > 1 ? argv[1] : "";
    if (only.empty() || only == "fit24")
        fit24();
    if (only.empty() || only == "redraw")
        redraw();
    if (only.empty() || only == "huge")
        huge();
    return 0;
}
