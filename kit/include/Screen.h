// BScreen: the screen a window is on (there is one, the main screen). Its frame is
// in pixels with inclusive edges, so a 1024 x 768 screen is (0, 0, 1023, 767). Its
// colour space is B_RGB32, or B_CMAP8 while the display runs as an 8-bit palette
// screen (chosen at start with VISTREL_SCREEN_DEPTH=8, switched with Ctrl+Alt+8).
// A BScreen reads the display each time it is asked; it may be used on any thread.
#pragma once

#include "GraphicsDefs.h"
#include "Rect.h"

class BWindow;

struct screen_id {
    int32 id;
};

extern const screen_id B_MAIN_SCREEN_ID;

class BScreen {
public:
    BScreen(screen_id id = B_MAIN_SCREEN_ID);
    BScreen(BWindow* window);
    ~BScreen();

    bool IsValid();
    status_t SetToNext();  // B_ERROR: there is only one screen
    screen_id ID();

    BRect Frame();
    // The part of the frame that windows may cover with their title bars and borders:
    // the screen less the desktop's panels (the frame itself when there are none).
    BRect UsableFrame();
    color_space ColorSpace();
    const color_map* ColorMap();
    uint8 IndexForColor(rgb_color color);
    uint8 IndexForColor(uint8 red, uint8 green, uint8 blue, uint8 alpha = 255);
    rgb_color ColorForIndex(uint8 index);
    uint8 InvertIndex(uint8 index);
    status_t WaitForRetrace();
    status_t WaitForRetrace(bigtime_t timeout);

private:
    screen_id fID;
};
