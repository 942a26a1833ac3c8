// BAlert: a small window that tells the user something and waits for one of one to
// three buttons. An icon at the left says what kind of message it is (information,
// idea, warning, stop); the text is laid out to the alert's width, with "\n"
// starting a new line and "\t" moving on to the next tab stop. The buttons sit at
// the bottom right, the last one being the default (Enter presses it). Escape
// presses the button whose shortcut is B_ESCAPE, else a button labelled "Cancel",
// else the only button. Other shortcuts are set with SetShortcut.
//
// Go() shows the alert, waits until a button is pressed, and returns its index
// (0 to 2); it may be called from any thread but the alert's own (there it returns
// B_ERROR at once), and the alert is gone when it returns. Go(invoker) shows it and
// returns at once; the invoker (the alert takes it over and deletes it) then gets a
// copy of its message with the int32 "which" = the button's index. Go(nullptr) just
// shows it. The window's close box counts as Escape.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "InterfaceDefs.h"
#include "Window.h"

class BButton;
class BInvoker;

enum alert_type { B_EMPTY_ALERT = 0, B_INFO_ALERT, B_IDEA_ALERT, B_WARNING_ALERT, B_STOP_ALERT };

enum button_spacing { B_EVEN_SPACING = 0, B_OFFSET_SPACING };

class BAlert : public BWindow {
public:
    BAlert(const char* title, const char* text, const char* button0, const char* button1 = nullptr,
           const char* button2 = nullptr, button_width width = B_WIDTH_AS_USUAL, alert_type type = B_INFO_ALERT);
    BAlert(const char* title, const char* text, const char* button0, const char* button1, const char* button2,
           button_width width, button_spacing spacing, alert_type type);
    virtual ~BAlert();

    virtual void MessageReceived(BMessage* message);
    virtual bool QuitRequested();
    virtual void DispatchMessage(BMessage* message, BHandler* handler);

    void SetShortcut(int32 index, char key);
    char Shortcut(int32 index) const;
    BButton* ButtonAt(int32 index) const;
    int32 CountButtons() const;
    const char* Text() const;
    alert_type Type() const;

    int32 Go();
    status_t Go(BInvoker* invoker);

private:
    struct Waiter;

    void Build(const char* text, const char* const labels[3], button_width width, button_spacing spacing,
               alert_type type);
    void Finish(int32 index);
    void ShowOverOwner();
    bool Report(int32 index);
    int32 EscapeButton() const;

    std::string fText;
    alert_type fType;
    std::vector<BButton*> fButtons;
    std::vector<char> fShortcuts;
    BInvoker* fInvoker;
    std::shared_ptr<Waiter> fWaiter;
    bool fFinished;
    BPoint fOwnPosition;  // where Build placed it; moved elsewhere, it stays where moved
};
