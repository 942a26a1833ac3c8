// BListView: a column of items (BListItem) of which one (B_SINGLE_SELECTION_LIST)
// or several (B_MULTIPLE_SELECTION_LIST) may be selected.
//
// Input: a click selects the item under the pointer (in a multiple list Shift
// extends the selection from the last item clicked and Ctrl adds or removes one
// item); dragging with the button held moves a single selection along; a click
// below the last item clears the selection; a double click invokes the item. With
// the focus, the arrow keys, Page Up and Page Down, Home and End move the selection
// (Shift extends it in a multiple list) and Enter invokes the selection.
//
// Messages. Each change of the selection sends the selection message, and each
// invocation the invocation message (the invoker's own message). Both are sent as
// copies with "when" (int64), "source" (pointer to the list) and one int32 "index"
// for every selected item, first to last; a selection message sent after the
// selection was cleared has no "index". Without a target of its own the list sends
// to its window. Selecting an item that is selected already sends nothing.
//
// The list keeps the scroll bars that target it (a BScrollView around it) in step
// with its items, and scrolls to keep the item that the keyboard moves to in view.
// It does not own its items. Used on the window's thread, or with the window locked.
#pragma once

#include <vector>

#include "Invoker.h"
#include "ListItem.h"
#include "View.h"

enum list_view_type { B_SINGLE_SELECTION_LIST, B_MULTIPLE_SELECTION_LIST };

class BListView : public BView, public BInvoker {
public:
    BListView(BRect frame, const char* name, list_view_type type = B_SINGLE_SELECTION_LIST,
              uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
              uint32 flags = B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE);
    virtual ~BListView();

    virtual void Draw(BRect updateRect);
    virtual void MouseDown(BPoint where);
    virtual void MouseUp(BPoint where);
    virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
    virtual void KeyDown(const char* bytes, int32 numBytes);
    virtual void MakeFocus(bool focus = true);
    virtual void FrameResized(float newWidth, float newHeight);
    virtual void AttachedToWindow();
    virtual void SetFont(const BFont* font, uint32 mask = B_FONT_ALL);

    // Items.
    virtual bool AddItem(BListItem* item);
    virtual bool AddItem(BListItem* item, int32 atIndex);
    virtual bool RemoveItem(BListItem* item);
    virtual BListItem* RemoveItem(int32 index);
    virtual bool RemoveItems(int32 index, int32 count);
    virtual void MakeEmpty();
    bool IsEmpty() const;
    int32 CountItems() const;
    BListItem* ItemAt(int32 index) const;
    BListItem* FirstItem() const;
    BListItem* LastItem() const;
    int32 IndexOf(const BListItem* item) const;
    int32 IndexOf(BPoint point) const;  // -1 below the last item
    bool HasItem(const BListItem* item) const;
    void SortItems(int (*compare)(const void*, const void*));
    BRect ItemFrame(int32 index);
    void InvalidateItem(int32 index);
    void ScrollToSelection();

    // Messages; the list owns them.
    virtual void SetSelectionMessage(BMessage* message);
    virtual void SetInvocationMessage(BMessage* message);
    BMessage* SelectionMessage() const;
    uint32 SelectionCommand() const;
    BMessage* InvocationMessage() const;
    uint32 InvocationCommand() const;

    // Selection.
    virtual void SetListType(list_view_type type);
    list_view_type ListType() const;
    void Select(int32 index, bool extend = false);
    void Select(int32 from, int32 to, bool extend = false);
    bool IsItemSelected(int32 index) const;
    int32 CurrentSelection(int32 index = 0) const;  // -1 past the last selected item
    void DeselectAll();
    void DeselectExcept(int32 exceptFrom, int32 exceptTo);
    void Deselect(int32 index);

    // Hook: called after every change of the selection, before the message goes.
    virtual void SelectionChanged();
    virtual status_t Invoke(BMessage* message = nullptr);

private:
    // Applies `selected` (one flag per item) and reports a change.
    void ApplySelection(const std::vector<bool>& selected);
    std::vector<bool> SelectionFlags() const;
    void ClickItem(int32 index, uint32 modifiers, int32 clicks);
    void MoveSelectionTo(int32 index, bool extend);
    void ScrollToItem(int32 index);
    void UpdateItemHeights(int32 from);
    void UpdateScrollBars();
    float DataHeight() const;
    int32 PageSize() const;

    std::vector<BListItem*> fItems;
    std::vector<float> fTops;  // top of every item, and the bottom of the last at the end
    list_view_type fType;
    BMessage* fSelectionMessage;
    int32 fAnchor;       // where Shift extends from
    int32 fLastClicked;  // for double clicks
    bool fTrackingMouse;
};
