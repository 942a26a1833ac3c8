// The BMP translator: its format code and the names of its settings.
#pragma once

#include "Message.h"
#include "TranslationDefs.h"

#define BMP_IMAGE_TYPE 'BMP '

#define BMP_SETTING_BITS "bits_per_pixel"  // int32: 24, 32 (keeps transparency) or 8 (a palette)

#define BMP_SETTINGS_NAME "BMP"

BMessage bmp_default_settings();
