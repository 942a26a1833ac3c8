// The program's way to the shared translator roster.
//
// GetDefaultTranslatorRoster holds TranslatorLocker only while the shared roster is
// fetched (and made, on the first call); the roster itself is then used from every
// thread without a lock. The locker lives from start to exit. main deletes the shared
// roster once the message loop and the add-on library have shut down.
#pragma once

#include "Locker.h"
#include "TranslatorRoster.h"

extern BLocker TranslatorLocker;

BTranslatorRoster* GetDefaultTranslatorRoster();
