// The PNG translator: its format codes and the names of its settings.
#pragma once

#include "Message.h"
#include "TranslationDefs.h"

#define PNG_IMAGE_TYPE 'PNG '

// Settings (int32 0..9 and bool).
#define PNG_SETTING_COMPRESSION "compression"
#define PNG_SETTING_INTERLACE "interlace"

#define PNG_SETTINGS_NAME "PNG"

BMessage png_default_settings();
