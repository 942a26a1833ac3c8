// The PNM translator: the format codes of the Netpbm family.
#pragma once

#include "Message.h"
#include "TranslationDefs.h"

#define PBM_IMAGE_TYPE 'PBM '
#define PGM_IMAGE_TYPE 'PGM '
#define PPM_IMAGE_TYPE 'PPM '
#define PAM_IMAGE_TYPE 'PAM '

#define PNM_SETTINGS_NAME "PNM"

BMessage pnm_default_settings();
