// The TIFF translator: its format code and the names of its settings.
#pragma once

#include "Message.h"
#include "TranslationDefs.h"

#define TIFF_IMAGE_TYPE 'TIFF'

// int32: libtiff's code of none (1), LZW (5), Deflate (8) or PackBits (32773).
#define TIFF_SETTING_COMPRESSION "compression"

#define TIFF_SETTINGS_NAME "TIFF"

BMessage tiff_default_settings();
