// Access to a message's delivery state for the kit's own layers: the app layer
// posts and dispatches with it, and the display server marks the messages of a
// drop with where the drop happened. Programs never use it.
#pragma once

#include "Message.h"

struct MessageData;

class BMessage::Private {
public:
    explicit Private(BMessage* message) : fMessage(message) {}
    explicit Private(const BMessage* message) : fMessage(const_cast<BMessage*>(message)) {}

    // Marks the message as dropped at dropPoint (screen coordinates), offset being
    // where the pointer held the dragged thing.
    void SetDropped(BPoint dropPoint, BPoint offset);

    MessageData& Data();

private:
    BMessage* fMessage;
};
