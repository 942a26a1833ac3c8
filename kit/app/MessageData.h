// The inside of a BMessage: its fields and its delivery state. Used by the app
// layer's own classes only.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Entry.h"
#include "Message.h"
#include "Messenger.h"
#include "Point.h"

class ReplySlot;

struct MessageField {
    std::string name;
    type_code type;
    bool fixedSize;
    // One buffer per value: adding a value never moves the others, so pointers
    // handed out by FindString and FindData stay valid.
    std::vector<std::vector<char>> values;
};

// Where a posted message goes and who waits for it; set when it is posted, never
// copied with the message.
enum {
    kTargetPreferred = -1,  // the looper's preferred handler, chosen at dispatch time
    kTargetQuitLoop = -2,   // the looper's own order to end its loop
};

struct MessageDelivery {
    int32 target = kTargetPreferred;  // a handler's token, or one of the values above
    bool posted = false;
    bool delivered = false;
    bool isReply = false;
    bool replied = false;
    std::shared_ptr<ReplySlot> waiter;
    BMessenger returnAddress;
    std::unique_ptr<BMessage> previous;
};

struct MessageDrop {
    bool dropped = false;
    BPoint point;
    BPoint offset;
};

struct MessageData {
    std::vector<MessageField> fields;
    MessageDelivery delivery;
    MessageDrop drop;
    // How deep messages are nested inside this one, kept so that a message too
    // deep to be read back is refused when it is added, not when it is read.
    int32 nesting = 0;
};

enum { kMaxMessageNesting = 64 };

// Answers B_NO_REPLY to a sender still waiting for this delivery's message, before
// the delivery is forgotten.
void AnswerUnrepliedSender(MessageDelivery& delivery);

// A copy of message (what and fields) addressed to target in a looper's queue.
BMessage* CopyForDelivery(const BMessage& message, int32 target, const BMessenger& returnAddress);

// The field store, shared by BMessage's sources. Lookups report B_NAME_NOT_FOUND,
// B_BAD_TYPE (B_ANY_TYPE matches every type) or B_BAD_INDEX.
bool IsValidName(const char* name);
MessageField* FieldNamed(MessageData& data, const char* name);
const MessageField* FieldNamed(const MessageData& data, const char* name);
bool TypeMatches(type_code wanted, type_code type);
status_t FindValue(const MessageData& data, const char* name, type_code type, int32 index,
                   const std::vector<char>** value);
status_t AddValue(MessageData& data, const char* name, type_code type, const void* bytes, ssize_t size, bool fixedSize);
status_t ReplaceValue(MessageData& data, const char* name, type_code type, int32 index, const void* bytes,
                      ssize_t size);

// entry_ref values: device, directory, whether there is a name, the name, the
// folder. DecodeRef refuses anything else; ref may be nullptr to only check.
void EncodeRef(const entry_ref& ref, std::vector<char>* out);
bool DecodeRef(const char* data, size_t size, entry_ref* ref);

// Messenger values: team, looper token, handler token.
enum { kMessengerSize = 12 };

// Checks one value of a field of that type as AddData and Unflatten both do;
// nestingLeft limits messages within messages.
bool IsWellFormedValue(type_code type, const char* data, size_t size, int32 nestingLeft);

// The flat form of one message and its reading; Unflatten uses them with a depth.
void FlattenMessage(const BMessage& message, std::vector<char>* out);
size_t FlattenedMessageSize(const BMessage& message);
status_t UnflattenMessage(const char* buffer, size_t size, int32 nestingLeft, BMessage* message);
