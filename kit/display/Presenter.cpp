/*
 * Copies drawn pixels from a window's backing store into the backend's framebuffer and inverts a
 * rubber band on top of them. Present and the band methods each collect the rectangles they
 * touched and hand them to Show in one go. They share the window's band and framebufferGeneration:
 * Present records which framebuffer it last filled, and the band methods draw only on that one.
 * The band is drawn in the framebuffer, not in the backing store, so Present takes it off before
 * copying and puts it back afterwards.
 */
#include "Presenter.h"

#include <algorithm>
#include <cstring>

#include "GraphicsDefs.h"
#include "View.h"

namespace kit {

namespace {

// Every 15-bit colour as the 8-bit screen shows it: its nearest palette colour.
const uint32* reduced_colors()
{
    // Filled on first use and kept for the rest of the run, so each pixel costs one lookup and no
    // palette search.
    static const uint32* table = [] {
        uint32* t = new uint32[32768];
        const color_map* map = system_colors();
        for (int32 key = 0; key < 32768; key++) {
            const rgb_color& c = map->color_list[map->index_map[key]];
            t[key] = 0xff000000u | ((uint32)c.red << 16) | ((uint32)c.green << 8) | c.blue;
        }
        return t;
    }();
    return table;
}

inline uint32 reduce(uint32 p)
{
    // Keeps the top five bits of red, green and blue, packed as a 15-bit key: 0xffff8040 gives
    // 0x7c00, 0x0200 and 0x0008, so 0x7e08.
    uint32 key = ((p >> 9) & 0x7c00) | ((p >> 6) & 0x03e0) | ((p >> 3) & 0x001f);
    return reduced_colors()[key];
}

uint32* framebuffer_row(const Framebuffer& framebuffer, int32 y)
{
    return (uint32*)(void*)(framebuffer.pixels + (size_t)y * framebuffer.bytesPerRow);
}

void copy_rect(const BackingStore& store, const Framebuffer& framebuffer, clipping_rect rect, bool reduceColors)
{
    // Both edges belong to the rectangle: left 2 and right 5 make 4 pixels. Nothing is clipped
    // here, so the caller must pass a rectangle inside both the store and the framebuffer.
    int32 count = rect.right - rect.left + 1;
    for (int32 y = rect.top; y <= rect.bottom; y++) {
        const uint32* source = store.Row(y) + rect.left;
        uint32* target = framebuffer_row(framebuffer, y) + rect.left;
        if (!reduceColors) {
            memcpy(target, source, (size_t)count * 4);
            continue;
        }
        for (int32 i = 0; i < count; i++)
            target[i] = reduce(source[i]);
    }
}

// The outline of a rectangle as up to four pieces that do not overlap.
std::vector<clipping_rect> outline_of(clipping_rect r)
{
    // One row or column is its own outline. Split as below, pixels would be listed twice, and the
    // second inversion would undo the first.
    if (r.top == r.bottom || r.left == r.right)
        return {r};
    std::vector<clipping_rect> pieces = {{r.left, r.top, r.right, r.top}, {r.left, r.bottom, r.right, r.bottom}};
    if (r.bottom - r.top > 1) {
        pieces.push_back({r.left, r.top + 1, r.left, r.bottom - 1});
        pieces.push_back({r.right, r.top + 1, r.right, r.bottom - 1});
    }
    return pieces;
}

}  // namespace

Presenter::Presenter(const ThreadAffinity& thread, DisplayBackend& backend) : fThread(thread), fBackend(backend) {}

void Presenter::Present(ServerWindow* window, const BackingStore& store, const BRegion& dirty, bool reduceColors)
{
    fThread.Check();
    if (window->handle == 0)
        return;
    Framebuffer framebuffer;
    if (fBackend.GetFramebuffer(window->handle, &framebuffer) != B_OK || store.bits == nullptr)
        return;
    // A new generation is a framebuffer not filled yet: the whole store is copied whatever dirty
    // says, and the band counts as not drawn, since toggling it off would draw it instead.
    bool fresh = framebuffer.generation != window->framebufferGeneration;
    window->framebufferGeneration = framebuffer.generation;
    if (fresh)
        window->band.drawn = false;
    // The two sizes may differ during a resize: a store of 200 by 100 and a framebuffer of 180 by
    // 120 give 0, 0, 179, 99, the part both have.
    clipping_rect limit = {0, 0, std::min(framebuffer.width, store.width) - 1,
                           std::min(framebuffer.height, store.height) - 1};
    BRegion area;
    if (fresh)
        area.Set(limit);
    else {
        area = dirty;
        area.IntersectWith(limit);
    }
    std::vector<clipping_rect> updated;
    // Taken off whole before copying: if new pixels covered part of the outline first, the next
    // toggle would invert them and leave a trace.
    if (window->band.drawn)
        ToggleBand(window, framebuffer, &updated);
    for (int32 i = 0; i < area.CountRects(); i++) {
        clipping_rect rect = area.RectAtInt(i);
        copy_rect(store, framebuffer, rect, reduceColors);
        updated.push_back(rect);
    }
    if (window->band.active)
        ToggleBand(window, framebuffer, &updated);
    // A window not on the screen keeps its pixels and sends nothing: once shown, its
    // real window is exposed and presented whole, once, with what it holds by then.
    if (window->state.visible)
        Show(window, updated);
}

void Presenter::Show(ServerWindow* window, const std::vector<clipping_rect>& updated)
{
    fThread.Check();
    if (!updated.empty())
        fBackend.UpdateFramebuffer(window->handle, updated.data(), (int32)updated.size());
}

bool Presenter::BandFramebuffer(ServerWindow* window, Framebuffer* framebuffer)
{
    fThread.Check();
    // Refuses a framebuffer that Present has not filled yet. The band's state is still kept up to
    // date, and the next Present draws it.
    return window->handle != 0 && fBackend.GetFramebuffer(window->handle, framebuffer) == B_OK
           && framebuffer->generation == window->framebufferGeneration;
}

// The band is the inverted outline of its rectangle; inverting again takes it away,
// so it is drawn and erased the same way. A corner band runs from the kept corner to
// the pointer either way round.
void Presenter::ToggleBand(ServerWindow* window, const Framebuffer& framebuffer, std::vector<clipping_rect>* updated)
{
    fThread.Check();
    RubberBand& band = window->band;
    BRect rect = band.rect;
    BRect normal(std::min(rect.left, rect.right), std::min(rect.top, rect.bottom), std::max(rect.left, rect.right),
                 std::max(rect.top, rect.bottom));
    // Erasing uses the rectangle that was drawn, not band.rect, so exactly the same pixels are
    // inverted back.
    clipping_rect r = band.drawn ? band.shown : to_clipping_rect(normal);
    band.shown = r;
    band.drawn = !band.drawn;
    if (!is_valid(r))
        return;
    clipping_rect limit = {0, 0, framebuffer.width - 1, framebuffer.height - 1};
    for (const clipping_rect& outline : outline_of(r)) {
        clipping_rect piece = intersect(outline, limit);
        if (!is_valid(piece))
            continue;
        for (int32 y = piece.top; y <= piece.bottom; y++) {
            uint32* row = framebuffer_row(framebuffer, y);
            // Flips the colour and leaves alpha alone: 0xff102030 becomes 0xffefdfcf, and the same
            // step turns it back.
            for (int32 x = piece.left; x <= piece.right; x++)
                row[x] ^= 0x00ffffffu;
        }
        updated->push_back(piece);
    }
}

void Presenter::BeginBand(ServerWindow* window, BRect rect, uint32 how, BPoint screenPointer)
{
    fThread.Check();
    Framebuffer framebuffer;
    std::vector<clipping_rect> updated;
    bool haveFramebuffer = BandFramebuffer(window, &framebuffer);
    if (window->band.drawn && haveFramebuffer)
        ToggleBand(window, framebuffer, &updated);
    RubberBand& band = window->band;
    band.active = true;
    band.drawn = false;
    band.how = how;
    band.rect = rect;
    BPoint pointer = window->ToWindow(screenPointer);
    // The pointer's offset inside the rectangle, which MoveBand keeps when the whole band moves.
    // With the pointer at (50, 40) and the corner at (30, 30) it is (20, 10); a move to (60, 45)
    // puts the corner at (40, 35).
    band.grab = BPoint(pointer.x - rect.left, pointer.y - rect.top);
    if (haveFramebuffer)
        ToggleBand(window, framebuffer, &updated);
    Show(window, updated);
}

void Presenter::MoveBand(ServerWindow* window, BPoint where)
{
    fThread.Check();
    RubberBand& band = window->band;
    BRect next = band.rect;
    if (band.how == B_TRACK_RECT_CORNER) {
        next.right = where.x;
        next.bottom = where.y;
    } else {
        next.OffsetTo(where.x - band.grab.x, where.y - band.grab.y);
    }
    if (next == band.rect)
        return;
    Framebuffer framebuffer;
    if (!BandFramebuffer(window, &framebuffer)) {
        band.rect = next;
        return;
    }
    std::vector<clipping_rect> updated;
    if (band.drawn)
        ToggleBand(window, framebuffer, &updated);
    // The first toggle erased the old outline and the second draws from band.rect, so it has to
    // change in between. Both outlines go out in one update.
    band.rect = next;
    ToggleBand(window, framebuffer, &updated);
    Show(window, updated);
}

void Presenter::EndBand(ServerWindow* window)
{
    fThread.Check();
    if (!window->band.active)
        return;
    Framebuffer framebuffer;
    std::vector<clipping_rect> updated;
    if (window->band.drawn && BandFramebuffer(window, &framebuffer))
        ToggleBand(window, framebuffer, &updated);
    window->band = RubberBand();
    Show(window, updated);
}

status_t Presenter::ReadPixels(ServerWindow* window, std::vector<uint32>* pixels, int32* width, int32* height)
{
    fThread.Check();
    Framebuffer framebuffer;
    if (window->handle == 0 || fBackend.GetFramebuffer(window->handle, &framebuffer) != B_OK)
        return B_BAD_VALUE;
    *width = framebuffer.width;
    *height = framebuffer.height;
    // Rows are packed without any padding the framebuffer has, and a band drawn at that moment is
    // part of the copy.
    pixels->resize((size_t)framebuffer.width * framebuffer.height);
    for (int32 y = 0; y < framebuffer.height; y++) {
        const uint32* row = framebuffer_row(framebuffer, y);
        for (int32 x = 0; x < framebuffer.width; x++)
            (*pixels)[(size_t)y * framebuffer.width + x] = row[x] | 0xff000000u;
    }
    return B_OK;
}

}  // namespace kit
