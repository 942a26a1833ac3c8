// The JPEG XL translator: its format code and the names of its settings.
#pragma once

#include "Message.h"
#include "TranslationDefs.h"

#define JXL_IMAGE_TYPE 'JXL '

#define JXL_SETTING_QUALITY "quality"    // int32 0..100, lossy files
#define JXL_SETTING_LOSSLESS "lossless"  // bool
#define JXL_SETTING_EFFORT "effort"      // int32 1 (fastest) ..9

#define JXL_SETTINGS_NAME "JPEG XL"

BMessage jxl_default_settings();
