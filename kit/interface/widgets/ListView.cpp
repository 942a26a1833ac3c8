/*
 * Shows a column of items, tracks which are selected, and reports selection changes and
 * invocations as messages. Row positions are cached in fTops, which has one entry more than there
 * are items, and must be rebuilt through UpdateItemHeights whenever items or their heights change.
 * Mouse and key input is turned into calls to Select or Deselect, which build a full set of flags
 * and hand it to ApplySelection, where items are updated and the change is announced. fAnchor is
 * the fixed end of a Shift range and fLastClicked the row last clicked or moved to. The items are
 * not deleted here, so they remain the caller's.
 */
#include "ListView.h"

#include <algorithm>
#include <cmath>

#include "Message.h"
#include "OS.h"
#include "ScrollBar.h"
#include "ScrollView.h"
#include "Window.h"
#include "Invocation.h"
#include "WidgetLook.h"

// fTops starts with a single 0, so fTops.back() is valid, and gives height 0, while the list is
// empty.
BListView::BListView(BRect frame, const char* name, list_view_type type, uint32 resizingMode, uint32 flags)
    : BView(frame, name, resizingMode, flags),
      BInvoker(nullptr, nullptr, nullptr),
      fTops(1, 0.0f),
      fType(type),
      fSelectionMessage(nullptr),
      fAnchor(-1),
      fLastClicked(-1),
      fTrackingMouse(false)
{
    SetViewColor(kit::look::FieldBackground());
    SetLowColor(kit::look::FieldBackground());
}

BListView::~BListView()
{
    delete fSelectionMessage;
}

// --- items --------------------------------------------------------------------

bool BListView::AddItem(BListItem* item)
{
    return AddItem(item, CountItems());
}

bool BListView::AddItem(BListItem* item, int32 atIndex)
{
    // An index equal to the count appends. An item already in the list is refused, since IndexOf
    // could only ever find its first place.
    if (item == nullptr || atIndex < 0 || atIndex > CountItems() || HasItem(item))
        return false;
    fItems.insert(fItems.begin() + atIndex, item);
    BFont font;
    GetFont(&font);
    // The item must be measured before UpdateItemHeights reads its height.
    item->Update(this, &font);
    // The anchor follows its item: with the anchor at 3, inserting at 1 makes it 4.
    if (fAnchor >= atIndex)
        fAnchor++;
    // Row numbers have shifted, so the old one must not count as the first half of a double click.
    fLastClicked = -1;
    UpdateItemHeights(atIndex);
    Invalidate(BRect(Bounds().left, fTops[atIndex], Bounds().right, std::fmax(fTops.back(), Bounds().bottom)));
    UpdateScrollBars();
    return true;
}

bool BListView::RemoveItem(BListItem* item)
{
    return RemoveItem(IndexOf(item)) != nullptr;
}

BListItem* BListView::RemoveItem(int32 index)
{
    if (index < 0 || index >= CountItems())
        return nullptr;
    BListItem* item = fItems[index];
    // Done before the erase, while fTops still holds the old end of the data; the strip that the
    // last row leaves behind is then redrawn too.
    Invalidate(BRect(Bounds().left, fTops[index], Bounds().right, std::fmax(fTops.back(), Bounds().bottom)));
    fItems.erase(fItems.begin() + index);
    if (fAnchor == index)
        fAnchor = -1;
    else if (fAnchor > index)
        fAnchor--;
    fLastClicked = -1;
    UpdateItemHeights(index);
    UpdateScrollBars();
    return item;
}

bool BListView::RemoveItems(int32 index, int32 count)
{
    if (index < 0 || count < 0 || index + count > CountItems())
        return false;
    // The rows behind move up after each removal, so the same index is removed again and again.
    for (int32 i = 0; i < count; i++)
        RemoveItem(index);
    return true;
}

void BListView::MakeEmpty()
{
    // The items live on with their owner, so they are handed back unselected. This goes straight
    // to the items and sends no selection message.
    for (BListItem* item : fItems)
        item->Deselect();
    fItems.clear();
    fAnchor = fLastClicked = -1;
    UpdateItemHeights(0);
    ScrollTo(BPoint(Bounds().left, 0));
    Invalidate();
    UpdateScrollBars();
}

bool BListView::IsEmpty() const
{
    return fItems.empty();
}
int32 BListView::CountItems() const
{
    return (int32)fItems.size();
}

BListItem* BListView::ItemAt(int32 index) const
{
    return index >= 0 && index < CountItems() ? fItems[index] : nullptr;
}

BListItem* BListView::FirstItem() const
{
    return ItemAt(0);
}
BListItem* BListView::LastItem() const
{
    return ItemAt(CountItems() - 1);
}

int32 BListView::IndexOf(const BListItem* item) const
{
    auto found = std::find(fItems.begin(), fItems.end(), item);
    return found == fItems.end() ? -1 : (int32)(found - fItems.begin());
}

int32 BListView::IndexOf(BPoint point) const
{
    if (point.y < 0 || point.y >= fTops.back())
        return -1;
    // Finds the first top beyond the point; the row is the one before it. With tops 0, 16, 32, y =
    // 16 finds entry 2 and gives row 1. The test above rules out the closing entry as a result.
    auto after = std::upper_bound(fTops.begin(), fTops.end(), point.y);
    return (int32)(after - fTops.begin()) - 1;
}

bool BListView::HasItem(const BListItem* item) const
{
    return IndexOf(item) >= 0;
}

void BListView::SortItems(int (*compare)(const void*, const void*))
{
    // The compare function gets pointers to the item pointers, as with qsort, so it must
    // dereference twice. Items that compare equal keep their order.
    std::stable_sort(fItems.begin(), fItems.end(),
                     [compare](BListItem* a, BListItem* b) { return compare(&a, &b) < 0; });
    // Selected flags travel with the items, but these two are row numbers and would now point at
    // other items.
    fAnchor = fLastClicked = -1;
    UpdateItemHeights(0);
    Invalidate();
}

BRect BListView::ItemFrame(int32 index)
{
    if (index < 0 || index >= CountItems())
        return BRect();
    BRect bounds = Bounds();
    // Coordinates are inclusive, so a row ends one pixel above the next row's top. The extra entry
    // in fTops makes index + 1 valid for the last row.
    return BRect(bounds.left, fTops[index], bounds.right, fTops[index + 1] - 1);
}

void BListView::InvalidateItem(int32 index)
{
    BRect frame = ItemFrame(index);
    if (frame.IsValid())
        Invalidate(frame);
}

// Rebuilds the tops after row `from`; the entries up to and including `from` must already be
// right. Heights are rounded up and are at least 1, so tops strictly increase, as the binary
// search in IndexOf needs. Heights 15.2 and 0 give tops 0, 16, 17.
void BListView::UpdateItemHeights(int32 from)
{
    fTops.resize(fItems.size() + 1);
    if (from <= 0) {
        fTops[0] = 0;
        from = 0;
    }
    for (size_t i = from; i < fItems.size(); i++)
        fTops[i + 1] = fTops[i] + std::fmax(1, std::ceil(fItems[i]->Height()));
}

float BListView::DataHeight() const
{
    return fTops.back();
}

// Rows in a page, less one so that a row of context stays in view: 100 visible pixels with
// 16-pixel rows give 6 - 1 = 5. It is at least 1, so the page keys still move in a very low view.
// The first row's height stands for all rows.
int32 BListView::PageSize() const
{
    float row = fItems.empty() ? 16 : std::fmax(1, fItems[0]->Height());
    return std::max<int32>(1, (int32)((Bounds().Height() + 1) / row) - 1);
}

void BListView::UpdateScrollBars()
{
    BRect bounds = Bounds();
    if (BScrollBar* bar = ScrollBar(B_VERTICAL)) {
        float visible = bounds.Height() + 1;
        float data = DataHeight();
        float row = fItems.empty() ? 16 : std::fmax(1, fItems[0]->Height());
        // The range is how far the top can travel, not the data height: 320 pixels of data in a
        // 100-pixel view scroll from 0 to 220. It is 0 when everything fits.
        bar->SetRange(0, std::fmax(0, data - visible));
        bar->SetProportion(data > 0 ? visible / data : 1);
        bar->SetSteps(row, std::fmax(row, visible - row));
    }
    if (BScrollBar* bar = ScrollBar(B_HORIZONTAL)) {
        float widest = 0;
        for (BListItem* item : fItems)
            widest = std::fmax(widest, item->Width());
        float visible = bounds.Width() + 1;
        bar->SetRange(0, std::fmax(0, widest - visible));
        bar->SetProportion(widest > 0 ? visible / widest : 1);
        bar->SetSteps(10, visible);
    }
}

// Scrolls no further than needed: a row above the view goes to its top edge, a row below to its
// bottom edge. For a row ending at 159 in a view whose Height() is 99, the new top is 60. An index
// out of range is ignored.
void BListView::ScrollToItem(int32 index)
{
    BRect frame = ItemFrame(index);
    if (!frame.IsValid())
        return;
    BRect visible = Bounds();
    if (frame.top < visible.top)
        ScrollTo(BPoint(visible.left, frame.top));
    else if (frame.bottom > visible.bottom)
        ScrollTo(BPoint(visible.left, std::fmax(0, frame.bottom - visible.Height())));
}

void BListView::ScrollToSelection()
{
    ScrollToItem(CurrentSelection(0));
}

// --- messages -------------------------------------------------------------------

void BListView::SetSelectionMessage(BMessage* message)
{
    // The list owns this message. Setting the same pointer again must return here, or the message
    // would be deleted and then kept.
    if (message == fSelectionMessage)
        return;
    delete fSelectionMessage;
    fSelectionMessage = message;
}

void BListView::SetInvocationMessage(BMessage* message)
{
    SetMessage(message);
}
BMessage* BListView::SelectionMessage() const
{
    return fSelectionMessage;
}
uint32 BListView::SelectionCommand() const
{
    return fSelectionMessage ? fSelectionMessage->what : 0;
}
BMessage* BListView::InvocationMessage() const
{
    return Message();
}
uint32 BListView::InvocationCommand() const
{
    return Command();
}

// Builds the outgoing message in a local copy and adds one "index" per selected row, in ascending
// order. With nothing selected it still goes out, without any index.
status_t BListView::Invoke(BMessage* message)
{
    BMessage copy;
    if (!make_invocation(message, Message(), this, &copy))
        return B_BAD_VALUE;
    for (int32 i = 0; i < CountItems(); i++)
        if (fItems[i]->IsSelected())
            copy.AddInt32("index", i);
    return BInvoker::Invoke(&copy);
}

void BListView::SelectionChanged() {}

// --- selection ------------------------------------------------------------------

void BListView::SetListType(list_view_type type)
{
    if (type == fType)
        return;
    fType = type;
    // A second selected row means there are too many for a single selection; only the first one
    // stays.
    if (type == B_SINGLE_SELECTION_LIST && CurrentSelection(1) >= 0)
        Select(CurrentSelection(0));
}

list_view_type BListView::ListType() const
{
    return fType;
}

std::vector<bool> BListView::SelectionFlags() const
{
    std::vector<bool> flags(fItems.size());
    for (size_t i = 0; i < fItems.size(); i++)
        flags[i] = fItems[i]->IsSelected();
    return flags;
}

// Makes the items match the flags, of which there must be one for each item. Only rows that differ
// are redrawn. The SelectionChanged hook and then the message come once, after the last item is
// updated, and not at all if nothing differed.
void BListView::ApplySelection(const std::vector<bool>& selected)
{
    bool changed = false;
    for (size_t i = 0; i < fItems.size(); i++) {
        if (fItems[i]->IsSelected() == selected[i])
            continue;
        if (selected[i])
            fItems[i]->Select();
        else
            fItems[i]->Deselect();
        InvalidateItem((int32)i);
        changed = true;
    }
    if (!changed)
        return;
    SelectionChanged();
    if (fSelectionMessage)
        InvokeNotify(fSelectionMessage, B_CONTROL_MODIFIED);
}

void BListView::Select(int32 index, bool extend)
{
    if (index < 0 || index >= CountItems())
        return;
    // Starts from the present selection only when extending in a multiple selection list;
    // otherwise from all false, which clears the other rows.
    std::vector<bool> flags =
        extend && fType == B_MULTIPLE_SELECTION_LIST ? SelectionFlags() : std::vector<bool>(fItems.size());
    flags[index] = true;
    // Set before ApplySelection, so SelectionChanged already sees the new anchor.
    fAnchor = index;
    ApplySelection(flags);
}

void BListView::Select(int32 from, int32 to, bool extend)
{
    if (from > to)
        std::swap(from, to);
    // Clamps the range to the existing rows. In an empty list `to` becomes -1 and the test below
    // returns.
    from = std::max<int32>(from, 0);
    to = std::min<int32>(to, CountItems() - 1);
    if (from > to)
        return;
    if (fType == B_SINGLE_SELECTION_LIST) {
        Select(from);
        return;
    }
    // Unlike the one-row Select, this leaves fAnchor where it was.
    std::vector<bool> flags = extend ? SelectionFlags() : std::vector<bool>(fItems.size());
    for (int32 i = from; i <= to; i++)
        flags[i] = true;
    ApplySelection(flags);
}

bool BListView::IsItemSelected(int32 index) const
{
    BListItem* item = ItemAt(index);
    return item && item->IsSelected();
}

int32 BListView::CurrentSelection(int32 index) const
{
    if (index < 0)
        return -1;
    // The index counts down only on selected rows, because && skips the decrement on the others.
    // With rows 2 and 5 selected, index 1 gives 5.
    for (int32 i = 0; i < CountItems(); i++)
        if (fItems[i]->IsSelected() && index-- == 0)
            return i;
    return -1;
}

void BListView::DeselectAll()
{
    ApplySelection(std::vector<bool>(fItems.size()));
}

void BListView::DeselectExcept(int32 exceptFrom, int32 exceptTo)
{
    std::vector<bool> flags = SelectionFlags();
    for (int32 i = 0; i < CountItems(); i++)
        if (i < exceptFrom || i > exceptTo)
            flags[i] = false;
    ApplySelection(flags);
}

void BListView::Deselect(int32 index)
{
    if (!IsItemSelected(index))
        return;
    std::vector<bool> flags = SelectionFlags();
    flags[index] = false;
    ApplySelection(flags);
}

// --- input ------------------------------------------------------------------------

void BListView::MouseDown(BPoint where)
{
    if ((Flags() & B_NAVIGABLE) && !IsFocus())
        MakeFocus(true);
    // Modifiers and click count come from the message being handled. Without one, this counts as a
    // plain single click.
    BMessage* message = Window() ? Window()->CurrentMessage() : nullptr;
    uint32 held = message ? (uint32)message->FindInt32("modifiers") : 0;
    int32 clicks = message ? message->FindInt32("clicks") : 1;
    int32 index = IndexOf(where);
    if (index < 0) {
        fLastClicked = -1;
        DeselectAll();
        return;
    }
    ClickItem(index, held, clicks);
    // Dragging moves the selection only in a single selection list, and only when the press was on
    // a row.
    fTrackingMouse = fType == B_SINGLE_SELECTION_LIST;
}

void BListView::ClickItem(int32 index, uint32 held, int32 clicks)
{
    // Both clicks must hit the same row; two quick clicks on different rows only select.
    bool doubleClick = clicks >= 2 && index == fLastClicked;
    fLastClicked = index;
    if (fType == B_MULTIPLE_SELECTION_LIST && (held & B_COMMAND_KEY)) {
        if (IsItemSelected(index))
            Deselect(index);
        else
            Select(index, true);
        // Deselect does not set the anchor, so it is set here for both cases.
        fAnchor = index;
    } else if (fType == B_MULTIPLE_SELECTION_LIST && (held & B_SHIFT_KEY) && fAnchor >= 0) {
        // The range runs from the anchor in either direction and replaces the old selection. The
        // anchor is put back afterwards, even if code run by the selection change moved it, so the
        // next Shift click pivots on the same row.
        int32 anchor = fAnchor;
        Select(anchor, index, false);
        fAnchor = anchor;
    } else if (!(doubleClick && IsItemSelected(index))) {
        Select(index);
    }
    if (doubleClick)
        Invoke();
}

void BListView::MouseMoved(BPoint where, uint32, const BMessage*)
{
    if (!fTrackingMouse || fItems.empty())
        return;
    // A pointer outside the view counts as one pixel beyond the edge, however far away it is, so
    // dragging brings in the neighbouring row and doesn't jump. With 32 to 131 visible, y = 500 is
    // treated as 132.
    BRect visible = Bounds();
    float y = std::fmax(visible.top, std::fmin(visible.bottom, where.y));
    if (where.y < visible.top)
        y = visible.top - 1;
    else if (where.y > visible.bottom)
        y = visible.bottom + 1;
    // Kept within the rows, so dragging below the last row still selects that row.
    int32 index = IndexOf(BPoint(where.x, std::fmax(0, std::fmin(y, fTops.back() - 1))));
    if (index >= 0 && !IsItemSelected(index)) {
        Select(index);
        fLastClicked = index;
        ScrollToItem(index);
    }
}

void BListView::MouseUp(BPoint)
{
    fTrackingMouse = false;
}

// Clamps the index, so the key handler can pass current - 1 or a whole page without checking. From
// row 2, a page of 5 up gives -3 and ends at row 0.
void BListView::MoveSelectionTo(int32 index, bool extend)
{
    if (fItems.empty())
        return;
    index = std::max<int32>(0, std::min<int32>(index, CountItems() - 1));
    if (extend && fType == B_MULTIPLE_SELECTION_LIST && fAnchor >= 0) {
        int32 anchor = fAnchor;
        Select(anchor, index, false);
        fAnchor = anchor;
        // The moving end of a Shift range. With the anchor at 2 and the range down to 4, the next
        // Down must go on from 4, while CurrentSelection(0) would give 2.
        fLastClicked = index;
    } else {
        Select(index);
        fLastClicked = index;
    }
    ScrollToItem(index);
}

void BListView::KeyDown(const char* bytes, int32 numBytes)
{
    if (numBytes <= 0) {
        BView::KeyDown(bytes, numBytes);
        return;
    }
    BMessage* message = Window() ? Window()->CurrentMessage() : nullptr;
    bool shift = message && (message->FindInt32("modifiers") & B_SHIFT_KEY);
    // Keys move from the item they last moved to; a Shift range keeps its anchor.
    int32 current = IsItemSelected(fLastClicked) ? fLastClicked : CurrentSelection(0);
    // This is -1 for an empty list, where MoveSelectionTo returns before using it.
    int32 last = CountItems() - 1;
    switch (bytes[0]) {
        case B_UP_ARROW:
            MoveSelectionTo(current < 0 ? last : current - 1, shift);
            return;
        case B_DOWN_ARROW:
            MoveSelectionTo(current < 0 ? 0 : current + 1, shift);
            return;
        case B_PAGE_UP:
            MoveSelectionTo(current < 0 ? 0 : current - PageSize(), shift);
            return;
        case B_PAGE_DOWN:
            MoveSelectionTo(current < 0 ? 0 : current + PageSize(), shift);
            return;
        case B_HOME:
            MoveSelectionTo(0, shift);
            return;
        case B_END:
            MoveSelectionTo(last, shift);
            return;
        case B_ENTER:
            if (CurrentSelection(0) >= 0)
                Invoke();
            return;
        default:
            BView::KeyDown(bytes, numBytes);
            return;
    }
}

void BListView::MakeFocus(bool focus)
{
    BView::MakeFocus(focus);
    // Uses IsFocus() and not the argument, so the border shows the state the view really ended in.
    if (BScrollView* scroller = dynamic_cast<BScrollView*>(Parent()))
        scroller->SetBorderHighlighted(IsFocus());
    // Selected rows can look different with and without focus, as BStringItem's do, so they are
    // redrawn.
    for (int32 i = 0; i < CountItems(); i++)
        if (fItems[i]->IsSelected())
            InvalidateItem(i);
}

// --- frame -------------------------------------------------------------------------

void BListView::AttachedToWindow()
{
    // A target set before attaching is kept; the window is only the default.
    if (!Messenger().IsValid())
        SetTarget(Window());
    // Items are measured again with the view's font at this point, and the tops and scroll bars
    // follow from those sizes, in that order.
    BFont font;
    GetFont(&font);
    for (BListItem* item : fItems)
        item->Update(this, &font);
    UpdateItemHeights(0);
    UpdateScrollBars();
    BView::AttachedToWindow();
}

void BListView::FrameResized(float, float)
{
    UpdateScrollBars();
    // Row frames take their left and right edges from the bounds, so a new width changes them all.
    Invalidate();
}

void BListView::SetFont(const BFont* font, uint32 mask)
{
    BView::SetFont(font, mask);
    BFont now;
    GetFont(&now);
    for (BListItem* item : fItems)
        item->Update(this, &now);
    UpdateItemHeights(0);
    UpdateScrollBars();
    Invalidate();
}

void BListView::Draw(BRect updateRect)
{
    // An update area that starts below the last row finds no row, and there is nothing to draw.
    int32 first = IndexOf(BPoint(0, std::fmax(0, updateRect.top)));
    if (first < 0)
        return;
    for (int32 i = first; i < CountItems() && fTops[i] <= updateRect.bottom; i++)
        fItems[i]->DrawItem(this, ItemFrame(i), true);
}
