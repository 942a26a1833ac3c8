// PictureTrash: what the image window does with Delete. It first asks, with an
// alert naming the file, "Move to Trash" (the default button) and "Cancel"
// (Escape); only then does Move put the file into the desktop's trash, never
// unlinking it. When the file cannot go to the trash, Move shows an alert saying so
// (with the system's reason) and the file stays where it was.
//
// The alerts are made here and shown by the caller (asynchronously from a window's
// thread, with an invoker, so the window keeps drawing while the question is up);
// the caller owns an alert until it calls Go.
#pragma once

#include "SupportDefs.h"

class BAlert;

class PictureTrash {
public:
    // The question's buttons, as its "which" reports them.
    enum { kCancelButton = 0, kMoveButton = 1 };

    static BAlert* MakeQuestion(const char* name);
    static BAlert* MakeFailure(const char* name, const char* reason);

    // Moves the file at path to the trash. On failure shows MakeFailure's alert
    // (without waiting for it) and returns the status.
    static status_t Move(const char* path, const char* name);
};
