// The JPEG translator: its format code and the names of its settings.
#pragma once

#include "Message.h"
#include "TranslationDefs.h"

#define JPEG_IMAGE_TYPE 'JPEG'

#define JPEG_SETTING_QUALITY "quality"                // int32 1..100
#define JPEG_SETTING_PROGRESSIVE "progressive"        // bool
#define JPEG_SETTING_SUBSAMPLING "subsampling"        // int32, a ChromaSubsampling
#define JPEG_SETTING_ORIENTATION "apply_orientation"  // bool: turn pictures as their EXIF data says

#define JPEG_SETTINGS_NAME "JPEG"

enum ChromaSubsampling { kSubsampling444 = 0, kSubsampling422 = 1, kSubsampling420 = 2 };

BMessage jpeg_default_settings();
