// BMimeType: a MIME type string.
#include "Mime.h"

#include <cstring>
#include <strings.h>

// RFC 2045 token characters: printable ASCII without space and the tspecials.
static bool is_token_char(char c)
{
    return c > ' ' && c < 0x7f && strchr("()<>@,;:\\\"/[]?=", c) == nullptr;
}

static bool is_token(const char* start, size_t length)
{
    if (length == 0)
        return false;
    for (size_t i = 0; i < length; i++) {
        if (!is_token_char(start[i]))
            return false;
    }
    return true;
}

bool BMimeType::IsValid(const char* type)
{
    if (type == nullptr)
        return false;
    size_t length = strlen(type);
    if (length >= B_MIME_TYPE_LENGTH)
        return false;
    const char* slash = strchr(type, '/');
    if (slash == nullptr)
        return is_token(type, length);
    size_t superLength = slash - type;
    return is_token(type, superLength) && is_token(slash + 1, length - superLength - 1);
}

BMimeType::BMimeType() : fStatus(B_NO_INIT) {}

BMimeType::BMimeType(const char* type) : fStatus(B_NO_INIT)
{
    SetTo(type);
}

BMimeType::~BMimeType() {}

status_t BMimeType::SetTo(const char* type)
{
    Unset();
    if (!IsValid(type))
        return fStatus = B_BAD_VALUE;
    fType = type;
    return fStatus = B_OK;
}

void BMimeType::Unset()
{
    fType.clear();
    fStatus = B_NO_INIT;
}

status_t BMimeType::InitCheck() const
{
    return fStatus;
}

const char* BMimeType::Type() const
{
    return fStatus == B_OK ? fType.c_str() : nullptr;
}

bool BMimeType::IsValid() const
{
    return fStatus == B_OK;
}

bool BMimeType::IsSupertypeOnly() const
{
    return fStatus == B_OK && fType.find('/') == std::string::npos;
}

status_t BMimeType::GetSupertype(BMimeType* supertype) const
{
    if (supertype == nullptr)
        return B_BAD_VALUE;
    if (fStatus != B_OK) {
        supertype->Unset();
        return B_NO_INIT;
    }
    size_t slash = fType.find('/');
    if (slash == std::string::npos) {
        supertype->Unset();
        return B_BAD_VALUE;
    }
    // supertype may be this very object.
    std::string super = fType.substr(0, slash);
    return supertype->SetTo(super.c_str());
}

bool BMimeType::operator==(const BMimeType& type) const
{
    // Type() is NULL for an object without a valid type, so two such objects compare equal
    // whatever their error codes.
    return *this == type.Type();
}

bool BMimeType::operator==(const char* type) const
{
    if (fStatus != B_OK || type == nullptr)
        return fStatus != B_OK && type == nullptr;
    return strcasecmp(fType.c_str(), type) == 0;
}
