// FileItem: one entry of a file panel's list: an icon (folder or file), the name,
// and for files the size and the date, in columns that the panel's header shares.
#pragma once

#include "DirectoryModel.h"
#include "ListItem.h"

namespace kit {

// Where the columns of the list and its header begin, for a given list width.
struct FileColumns {
    float nameLeft = 24;
    float sizeRight = 0;
    float dateLeft = 0;

    void Layout(float width)
    {
        dateLeft = width - 126;
        sizeRight = dateLeft - 14;
    }
};

class FileItem : public BListItem {
public:
    FileItem(const DirectoryEntry& entry, const FileColumns* columns);

    virtual void DrawItem(BView* owner, BRect frame, bool complete = false);
    virtual void Update(BView* owner, const BFont* font);

    const DirectoryEntry& Entry() const { return fEntry; }

private:
    void DrawIcon(BView* owner, BRect box);

    DirectoryEntry fEntry;
    const FileColumns* fColumns;
    float fBaseline;
};

}  // namespace kit
