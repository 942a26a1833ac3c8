// One synchronous sender's wait for its reply. The sender and the message it sent
// share the slot; the first of the reply, the message's destruction (which
// answers B_NO_REPLY) and the sender's timeout settles it, and the others then
// find it settled.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>

#include "SupportDefs.h"

class BMessage;

// Timeouts from here on are waits without end (they would overflow the clock).
const bigtime_t kEndlessTimeout = (bigtime_t)1 << 50;

class ReplySlot {
public:
    ReplySlot();
    ~ReplySlot();

    // Hands the reply to the waiting sender: B_OK, B_DUPLICATE_REPLY when it was
    // answered already, B_BAD_PORT_ID when the sender stopped waiting.
    status_t Deliver(std::unique_ptr<BMessage> reply);
    bool IsWaiting() const;

    // Waits up to timeout for the reply and gives it; B_TIMED_OUT when it did not
    // come in time (a later reply is then dropped).
    status_t Wait(bigtime_t timeout, BMessage* reply);

    ReplySlot(const ReplySlot&) = delete;
    ReplySlot& operator=(const ReplySlot&) = delete;

private:
    mutable std::mutex fMutex;
    std::condition_variable fSettled;
    std::unique_ptr<BMessage> fReply;
    bool fAnswered;
    bool fAbandoned;
};
