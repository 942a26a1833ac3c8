// BMimeType: a MIME type string, "supertype" or "supertype/subtype". Only the string
// is kept; there is no database of types behind it. Each part is one or more
// printable ASCII characters other than space and ()<>@,;:\"/[]?= and the whole is
// shorter than B_MIME_TYPE_LENGTH. Types compare without regard to case.
#pragma once

#include <string>

#include "SupportDefs.h"

class BMimeType {
public:
    BMimeType();
    BMimeType(const char* type);
    virtual ~BMimeType();

    // An invalid type leaves the object uninitialised and returns B_BAD_VALUE.
    status_t SetTo(const char* type);
    void Unset();
    status_t InitCheck() const;

    // The type string, or nullptr when not initialised.
    const char* Type() const;
    bool IsValid() const;
    bool IsSupertypeOnly() const;
    // The supertype of "super/sub"; B_BAD_VALUE for a supertype alone.
    status_t GetSupertype(BMimeType* supertype) const;

    bool operator==(const BMimeType& type) const;
    bool operator==(const char* type) const;

    static bool IsValid(const char* type);

private:
    std::string fType;
    status_t fStatus;
};
