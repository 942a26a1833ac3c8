// BAppFileInfo: the information about a file that an application sets on it; here
// the file's MIME type, as BNodeInfo keeps it. The file stays owned by the caller
// and must outlive this object.
#pragma once

#include "NodeInfo.h"

class BFile;

class BAppFileInfo : public BNodeInfo {
public:
    BAppFileInfo();
    BAppFileInfo(BFile* file);
    virtual ~BAppFileInfo();

    status_t SetTo(BFile* file);
};
