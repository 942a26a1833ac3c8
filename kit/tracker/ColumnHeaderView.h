// ColumnHeaderView: the titles above a file panel's list ("Name", "Size",
// "Modified"), placed by the same columns as the list's items.
#pragma once

#include "FileItem.h"
#include "View.h"

namespace kit {

class ColumnHeaderView : public BView {
public:
    ColumnHeaderView(BRect frame, const FileColumns* columns, float listLeft);

    virtual void Draw(BRect updateRect);
    virtual void FrameResized(float newWidth, float newHeight);

private:
    const FileColumns* fColumns;
    float fListLeft;  // where the list's left edge lies in this view
};

}  // namespace kit
