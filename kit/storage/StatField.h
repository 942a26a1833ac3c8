// Reading one field of an object's stat, for the storage classes that offer
// GetSize and the like over their own GetStat.
#pragma once

#include <sys/stat.h>

#include "SupportDefs.h"

// *value = field(stat) when statable.GetStat succeeds; its failure otherwise.
template <class Statable, class Value, class Field>
status_t GetStatField(const Statable& statable, Value* value, Field field)
{
    if (value == nullptr)
        return B_BAD_VALUE;
    struct stat st;
    status_t status = statable.GetStat(&st);
    if (status == B_OK)
        *value = field(st);
    return status;
}
