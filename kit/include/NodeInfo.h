// BNodeInfo: the desktop's information about a node, here its MIME type, kept as
// the extended attribute "user.mime_type" (the Linux desktop's convention: the bare
// type string, no terminating zero). The node stays owned by the caller and must
// outlive this object.
#pragma once

#include "SupportDefs.h"

class BNode;

class BNodeInfo {
public:
    BNodeInfo();
    BNodeInfo(BNode* node);
    virtual ~BNodeInfo();

    status_t SetTo(BNode* node);
    status_t InitCheck() const;

    // type receives the MIME type; it holds at least B_MIME_TYPE_LENGTH bytes.
    // B_ENTRY_NOT_FOUND when the node has none.
    virtual status_t GetType(char* type) const;
    // Sets a valid MIME type (B_BAD_VALUE otherwise); nullptr removes it. A file system
    // without user attributes fails with B_UNSUPPORTED and nothing is changed.
    virtual status_t SetType(const char* type);

protected:
    BNode* fNode;
    status_t fStatus;
};
