/*
 * Answers queries about a single screen. Frames and color space are asked of the display server at
 * each call, while palette look-ups read the system color table. None of those queries looks at
 * the id the object holds; only IsValid and ID do.
 */
#include "Screen.h"

#include "DisplayServer.h"
#include "OS.h"

const screen_id B_MAIN_SCREEN_ID = {0};

BScreen::BScreen(screen_id id) : fID(id) {}
BScreen::BScreen(BWindow* window) : fID(B_MAIN_SCREEN_ID)
{
    (void)window;
}
BScreen::~BScreen() {}

bool BScreen::IsValid()
{
    return fID.id == B_MAIN_SCREEN_ID.id;
}
status_t BScreen::SetToNext()
{
    return B_ERROR;
}
screen_id BScreen::ID()
{
    return fID;
}

BRect BScreen::Frame()
{
    return kit::DisplayServer::Default().ScreenFrame();
}
BRect BScreen::UsableFrame()
{
    // Cut to the screen's frame, so the usable part can never reach outside it.
    return kit::DisplayServer::Default().CallUsableFrame() & Frame();
}
color_space BScreen::ColorSpace()
{
    return kit::DisplayServer::Default().ScreenSpace();
}
const color_map* BScreen::ColorMap()
{
    return system_colors();
}

uint8 BScreen::IndexForColor(rgb_color color)
{
    return IndexForColor(color.red, color.green, color.blue, color.alpha);
}

uint8 BScreen::IndexForColor(uint8 red, uint8 green, uint8 blue, uint8 alpha)
{
    // Only a fully transparent color is special; from alpha 1 up the color is matched as if
    // opaque.
    if (alpha == 0)
        return B_TRANSPARENT_8_BIT;
    return index_for_color(red, green, blue);
}

rgb_color BScreen::ColorForIndex(uint8 index)
{
    return system_colors()->color_list[index];
}
uint8 BScreen::InvertIndex(uint8 index)
{
    return system_colors()->inversion_map[index];
}

// About one refresh of a 60 Hz screen.
status_t BScreen::WaitForRetrace()
{
    return WaitForRetrace(B_INFINITE_TIMEOUT);
}

status_t BScreen::WaitForRetrace(bigtime_t timeout)
{
    snooze(timeout < 16667 ? timeout : 16667);
    return B_OK;
}
