// FileListView: the list of a file panel. Beyond a plain list it selects by
// type-ahead (the letters typed within a second name the entry to select) and
// takes Ctrl+Up to the parent folder; Enter and double clicks invoke it as usual.
#pragma once

#include <string>

#include "ListView.h"
#include "OS.h"

namespace kit {

class DirectoryModel;
struct FileColumns;

class FileListView : public BListView {
public:
    // The columns follow the list's width; the header is drawn again with them.
    FileListView(BRect frame, const DirectoryModel* model, FileColumns* columns, list_view_type type);
    void SetHeader(BView* header) { fHeader = header; }

    virtual void KeyDown(const char* bytes, int32 numBytes);
    virtual void FrameResized(float newWidth, float newHeight);

    enum { kParentRequested = '_fpp' };

private:
    const DirectoryModel* fModel;
    FileColumns* fColumns;
    BView* fHeader;
    std::string fTyped;
    bigtime_t fLastTyped;
};

}  // namespace kit
