// BListItem: one row of a BListView, which draws it through DrawItem and asks it
// for its height (Update, when it is added and when the list's font changes).
// BStringItem is a row of text. An item may sit in one list at a time; the list
// does not own its items: whoever adds them deletes them.
//
// The outline level indents the row (10 pixels a level) and the expanded state is
// kept for the program's use; a list shows every item whatever its level.
#pragma once

#include <string>

#include "SupportDefs.h"
#include "Rect.h"

class BFont;
class BView;

class BListItem {
public:
    BListItem(uint32 outlineLevel = 0, bool expanded = true);
    virtual ~BListItem();

    float Height() const;  // in pixels
    float Width() const;
    void SetHeight(float height);
    void SetWidth(float width);

    bool IsSelected() const;
    void Select();
    void Deselect();
    virtual void SetEnabled(bool enabled);
    bool IsEnabled() const;

    bool IsExpanded() const;
    void SetExpanded(bool expanded);
    uint32 OutlineLevel() const;

    // Draws the item into `frame` of the list; `complete` asks for the background
    // too (the list has erased it otherwise).
    virtual void DrawItem(BView* owner, BRect frame, bool complete = false) = 0;
    // Takes the width of the list and the height of a line of its font.
    virtual void Update(BView* owner, const BFont* font);

private:
    float fWidth;
    float fHeight;
    uint32 fLevel;
    bool fSelected;
    bool fEnabled;
    bool fExpanded;
};

class BStringItem : public BListItem {
public:
    BStringItem(const char* text, uint32 outlineLevel = 0, bool expanded = true);
    virtual ~BStringItem();

    virtual void DrawItem(BView* owner, BRect frame, bool complete = false);
    virtual void Update(BView* owner, const BFont* font);
    virtual void SetText(const char* text);
    const char* Text() const;

private:
    std::string fText;
    float fBaseline;  // from the item's top
};
