// The HEIF translator: its format codes and the names of its settings.
#pragma once

#include "Message.h"
#include "TranslationDefs.h"

#define HEIC_IMAGE_TYPE 'HEIC'  // HEIF with HEVC pictures, as phones write them
#define HEIF_IMAGE_TYPE 'HEIF'  // HEIF of other brands

#define HEIF_SETTING_QUALITY "quality"    // int32 0..100, lossy files
#define HEIF_SETTING_LOSSLESS "lossless"  // bool

#define HEIF_SETTINGS_NAME "HEIF"

BMessage heif_default_settings();
