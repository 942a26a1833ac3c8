/*
 * Answers the kit's global questions about interface colours, tints, modifier keys and the beep.
 * Colours come from a fixed table, while the keyboard state and the beep are passed to the one
 * DisplayServer.
 */
#include "InterfaceDefs.h"

#include <algorithm>
#include <cmath>

#include "DisplayServer.h"

rgb_color ui_color(color_which which)
{
    switch (which) {
        case B_PANEL_BACKGROUND_COLOR:
            return make_color(222, 222, 222);
        case B_MENU_BACKGROUND_COLOR:
            return make_color(222, 222, 222);
        case B_WINDOW_TAB_COLOR:
            return make_color(255, 203, 0);
        case B_KEYBOARD_NAVIGATION_COLOR:
            return make_color(0, 0, 229);
        case B_DESKTOP_COLOR:
            return make_color(51, 102, 152);
        case B_MENU_SELECTION_BACKGROUND_COLOR:
            return make_color(170, 170, 170);
        case B_MENU_ITEM_TEXT_COLOR:
            return make_color(0, 0, 0);
        case B_MENU_SELECTED_ITEM_TEXT_COLOR:
            return make_color(0, 0, 0);
        case B_PANEL_TEXT_COLOR:
            return make_color(0, 0, 0);
        case B_DOCUMENT_BACKGROUND_COLOR:
            return make_color(255, 255, 255);
        case B_DOCUMENT_TEXT_COLOR:
            return make_color(0, 0, 0);
        case B_CONTROL_BACKGROUND_COLOR:
            return make_color(245, 245, 245);
        case B_CONTROL_TEXT_COLOR:
            return make_color(0, 0, 0);
        case B_CONTROL_BORDER_COLOR:
            return make_color(96, 96, 96);
        case B_CONTROL_HIGHLIGHT_COLOR:
            return make_color(102, 152, 203);
        case B_NAVIGATION_PULSE_COLOR:
            return make_color(0, 0, 0);
        case B_SHINE_COLOR:
            return make_color(255, 255, 255);
        case B_SHADOW_COLOR:
            return make_color(0, 0, 0);
        case B_TOOLTIP_BACKGROUND_COLOR:
            return make_color(255, 255, 224);
        case B_TOOLTIP_TEXT_COLOR:
            return make_color(0, 0, 0);
        case B_SUCCESS_COLOR:
            return make_color(0, 128, 0);
        case B_FAILURE_COLOR:
            return make_color(204, 0, 0);
    }
    // A value outside the cases above gets the same grey as the panel background.
    return make_color(222, 222, 222);
}

// Moves a colour towards white for tints below 1 and towards black above 1, leaving its alpha as
// it is. A tint of 0 is white, 1 is the colour itself and 2 is black.
rgb_color tint_color(rgb_color color, float tint)
{
    auto channel = [tint](uint8 c) -> uint8 {
        // Both branches meet at tint 1, so there is no jump. For a channel of 222, tint 0.5 gives
        // 255 - 33 * 0.5 = 238.5, rounded to 239, and 1.5 gives 222 * 0.5 = 111.
        float v = tint <= 1 ? 255 - (255 - c) * tint : c * (2 - tint);
        // The clamp covers tints outside 0 to 2, whose results leave the channel's range.
        return (uint8)std::clamp((int)std::lround(v), 0, 255);
    };
    return make_color(channel(color.red), channel(color.green), channel(color.blue), color.alpha);
}

uint32 modifiers()
{
    return kit::DisplayServer::Default().Modifiers();
}

status_t beep()
{
    // The result tells only that the request was handed over.
    kit::DisplayServer::Default().PostBeep();
    return B_OK;
}
