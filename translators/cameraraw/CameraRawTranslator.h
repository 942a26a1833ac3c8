// The camera raw translator: the names of its settings. Its formats are the raw
// files of the cameras libraw reads, each kind with its own code and MIME type.
#pragma once

#include "Message.h"
#include "TranslationDefs.h"

#define CAMERA_RAW_SETTING_PREVIEW "embedded_preview"  // bool: the camera's preview, not the raw data

#define CAMERA_RAW_SETTINGS_NAME "Camera RAW"

BMessage camera_raw_default_settings();
