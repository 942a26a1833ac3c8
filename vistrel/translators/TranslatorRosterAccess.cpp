/*
 * Takes a lock around fetching the default translator roster, nothing more.
 */
#include "TranslatorRosterAccess.h"

BLocker TranslatorLocker("translator roster");

BTranslatorRoster* GetDefaultTranslatorRoster()
{
    BAutolock_T<BLocker> lock(TranslatorLocker);
    return BTranslatorRoster::Default();
}
