// The AVIF translator: its format code and the names of its settings.
#pragma once

#include "Message.h"
#include "TranslationDefs.h"

#define AVIF_IMAGE_TYPE 'AVIF'

#define AVIF_SETTING_QUALITY "quality"    // int32 0..100, lossy files
#define AVIF_SETTING_LOSSLESS "lossless"  // bool
#define AVIF_SETTING_SPEED "speed"        // int32 0 (slowest, smallest) ..10

#define AVIF_SETTINGS_NAME "AVIF"

BMessage avif_default_settings();
