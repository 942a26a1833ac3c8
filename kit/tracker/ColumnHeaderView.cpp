/*
 * Paints the three column titles at the x positions of the shared FileColumns, shifted by the
 * list's left edge so that they stand over the rows. The columns are only read here, so whoever
 * lays them out again must also invalidate this view.
 */
#include "ColumnHeaderView.h"

#include <cmath>

#include "WidgetLook.h"

namespace kit {

ColumnHeaderView::ColumnHeaderView(BRect frame, const FileColumns* columns, float listLeft)
    : BView(frame, "column header", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, B_WILL_DRAW | B_FRAME_EVENTS),
      fColumns(columns),
      fListLeft(listLeft)
{
    SetViewColor(look::Panel());
    SetLowColor(look::Panel());
}

void ColumnHeaderView::FrameResized(float, float)
{
    Invalidate();
}

void ColumnHeaderView::Draw(BRect)
{
    float baseline = look::CenteredBaseline(this, Bounds());
    SetHighColor(look::DarkShadow());
    DrawString("Name", BPoint(fListLeft + fColumns->nameLeft, baseline));
    // The size column is right-aligned: the title's width, rounded up, is taken off sizeRight, as
    // the rows do with their size text.
    DrawString("Size", BPoint(fListLeft + fColumns->sizeRight - std::ceil(StringWidth("Size")), baseline));
    DrawString("Modified", BPoint(fListLeft + fColumns->dateLeft, baseline));
}

}  // namespace kit
