// BMenuField: a label and a button that shows a choice and opens a menu of the
// choices when clicked (or with Space or the down arrow when it has the focus).
// The button shows the label of the menu's marked item, or the menu's name when
// none is marked. The field owns its menu.
//
// Items without a target of their own send to the field's window. Choosing an item
// in a radio-mode menu marks it (BMenu), and the field shows it. The menu runs on a
// thread of its own, so the field's window goes on handling its messages meanwhile.
#pragma once

#include <memory>
#include <string>

#include "View.h"

class BMenu;
class BMenuItem;

class BMenuField : public BView {
public:
    BMenuField(BRect frame, const char* name, const char* label, BMenu* menu,
               uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP, uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
    virtual ~BMenuField();

    virtual void Draw(BRect updateRect);
    virtual void MouseDown(BPoint where);
    virtual void KeyDown(const char* bytes, int32 numBytes);
    virtual void MakeFocus(bool focus = true);
    virtual void AttachedToWindow();
    virtual void MessageReceived(BMessage* message);
    virtual void GetPreferredSize(float* width, float* height);
    virtual void ResizeToPreferred();

    BMenu* Menu() const;
    virtual void SetLabel(const char* label);
    const char* Label() const;
    virtual void SetEnabled(bool enabled);
    bool IsEnabled() const;
    virtual void SetDivider(float xCoordinate);
    float Divider() const;

    // The text the button shows now.
    const char* ChoiceLabel() const;
    // The button, in view coordinates.
    BRect ButtonFrame() const;

private:
    struct Opening;

    void OpenMenu();
    void EndOpening();

    std::unique_ptr<Opening> fOpening;
    BMenu* fMenu;
    std::string fLabel;
    float fDivider;
    bool fEnabled;
};
