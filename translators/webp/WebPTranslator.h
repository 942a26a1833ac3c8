// The WebP translator: its format code and the names of its settings.
#pragma once

#include "Message.h"
#include "TranslationDefs.h"

#define WEBP_IMAGE_TYPE 'WEBP'

#define WEBP_SETTING_QUALITY "quality"    // int32 0..100, lossy files
#define WEBP_SETTING_LOSSLESS "lossless"  // bool

#define WEBP_SETTINGS_NAME "WebP"

BMessage webp_default_settings();
