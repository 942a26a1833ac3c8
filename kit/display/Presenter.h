// Presenter: copies what windows drew into their framebuffers and shows it, and
// draws the rubber band of BeginRectTracking over a window. On the 8-bit screen
// every pixel presented is reduced to the system palette (nearest colour, no
// dithering), as a real 8-bit screen would show it. A framebuffer the backend made
// anew (its generation changed) holds nothing: it is filled whole. Every operation
// runs on the server's thread and checks it.
#pragma once

#include <vector>

#include "ServerWindow.h"
#include "ThreadAffinity.h"

namespace kit {

// A window's backing store: B_RGB32 rows the window's thread drew into.
struct BackingStore {
    const uint8* bits = nullptr;
    int32 width = 0;
    int32 height = 0;
    int32 bytesPerRow = 0;

    const uint32* Row(int32 y) const { return (const uint32*)(const void*)(bits + (size_t)y * bytesPerRow); }
};

class Presenter {
public:
    Presenter(const ThreadAffinity& thread, DisplayBackend& backend);

    void Present(ServerWindow* window, const BackingStore& store, const BRegion& dirty, bool reduceColors);

    // Rubber band in window coordinates; B_TRACK_RECT_CORNER keeps the left-top corner
    // and moves the other with the pointer, B_TRACK_WHOLE_RECT moves the whole band.
    void BeginBand(ServerWindow* window, BRect rect, uint32 how, BPoint screenPointer);
    void MoveBand(ServerWindow* window, BPoint windowWhere);
    void EndBand(ServerWindow* window);

    // A copy of what the window shows now (0xAARRGGBB rows, alpha 255).
    status_t ReadPixels(ServerWindow* window, std::vector<uint32>* pixels, int32* width, int32* height);

private:
    // The framebuffer the band was drawn into, if the backend still has it.
    bool BandFramebuffer(ServerWindow* window, Framebuffer* framebuffer);
    void ToggleBand(ServerWindow* window, const Framebuffer& framebuffer, std::vector<clipping_rect>* updated);
    void Show(ServerWindow* window, const std::vector<clipping_rect>& updated);

    const ThreadAffinity& fThread;
    DisplayBackend& fBackend;
};

}  // namespace kit
