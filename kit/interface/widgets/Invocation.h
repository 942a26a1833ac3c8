// The message a widget's Invoke sends: the message it is given, else its own, stamped
// with the time and the widget that sent it; the widget adds its own fields.
#pragma once

#include "Message.h"
#include "OS.h"

// False, leaving `copy` as it is, when there is neither message.
inline bool make_invocation(const BMessage* given, const BMessage* own, const void* source, BMessage* copy)
{
    const BMessage* base = given ? given : own;
    if (base == nullptr)
        return false;
    *copy = *base;
    copy->AddInt64("when", system_time());
    copy->AddPointer("source", source);
    return true;
}
