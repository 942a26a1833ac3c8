// BAppFileInfo: the application's information about a file.
#include "AppFileInfo.h"

#include "File.h"

BAppFileInfo::BAppFileInfo() {}

BAppFileInfo::BAppFileInfo(BFile* file)
{
    SetTo(file);
}

BAppFileInfo::~BAppFileInfo() {}

status_t BAppFileInfo::SetTo(BFile* file)
{
    return BNodeInfo::SetTo(file);
}
