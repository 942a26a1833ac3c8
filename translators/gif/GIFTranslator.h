// The GIF translator: its format code and the names of its settings.
#pragma once

#include "Message.h"
#include "TranslationDefs.h"

#define GIF_IMAGE_TYPE 'GIF '

#define GIF_SETTING_PALETTE "palette"            // int32, a GIFPalette
#define GIF_SETTING_DITHER "dither"              // bool: dither to the optimal palette
#define GIF_SETTING_INTERLACE "interlace"        // bool
#define GIF_SETTING_TRANSPARENCY "transparency"  // bool: keep transparent pixels transparent

#define GIF_SETTINGS_NAME "GIF"

enum GIFPalette {
    kOptimalPalette = 0,  // made for the picture by libimagequant
    kSystemPalette = 1    // the system's 256 colours
};

BMessage gif_default_settings();
