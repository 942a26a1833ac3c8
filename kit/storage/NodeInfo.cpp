// BNodeInfo: a node's MIME type in the extended attribute "user.mime_type".
#include "NodeInfo.h"

#include <cstring>

#include "Mime.h"
#include "Node.h"

// BNode adds the "user." namespace.
static const char kTypeAttribute[] = "mime_type";

BNodeInfo::BNodeInfo() : fNode(nullptr), fStatus(B_NO_INIT) {}

BNodeInfo::BNodeInfo(BNode* node) : fNode(nullptr), fStatus(B_NO_INIT)
{
    SetTo(node);
}

BNodeInfo::~BNodeInfo() {}

status_t BNodeInfo::SetTo(BNode* node)
{
    fNode = nullptr;
    if (node == nullptr || node->InitCheck() != B_OK)
        return fStatus = B_BAD_VALUE;
    fNode = node;
    return fStatus = B_OK;
}

status_t BNodeInfo::InitCheck() const
{
    return fStatus;
}

status_t BNodeInfo::GetType(char* type) const
{
    if (fStatus != B_OK)
        return B_NO_INIT;
    if (type == nullptr)
        return B_BAD_VALUE;
    // One byte more than a type may have, to tell a value that is too long.
    char value[B_MIME_TYPE_LENGTH + 1];
    ssize_t length = fNode->ReadAttr(kTypeAttribute, B_STRING_TYPE, 0, value, sizeof(value));
    if (length < 0)
        return length;
    // Writers that follow the platform's habit store a terminating zero.
    if (length > 0 && value[length - 1] == '\0')
        length--;
    if (length >= B_MIME_TYPE_LENGTH || memchr(value, '\0', length) != nullptr)
        return B_BAD_DATA;
    value[length] = '\0';
    if (!BMimeType::IsValid(value))
        return B_BAD_DATA;
    strcpy(type, value);
    return B_OK;
}

status_t BNodeInfo::SetType(const char* type)
{
    if (fStatus != B_OK)
        return B_NO_INIT;
    if (type == nullptr) {
        status_t status = fNode->RemoveAttr(kTypeAttribute);
        return status == B_ENTRY_NOT_FOUND ? B_OK : status;
    }
    if (!BMimeType::IsValid(type))
        return B_BAD_VALUE;
    size_t length = strlen(type);
    ssize_t written = fNode->WriteAttr(kTypeAttribute, B_STRING_TYPE, 0, type, length);
    return written < 0 ? (status_t)written : B_OK;
}
