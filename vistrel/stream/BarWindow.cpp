#include "BarWindow.h"

#include "Button.h"
#include "MessageCodes.h"
#include "MessageQueue.h"
#include "StatusBar.h"
#include "View.h"

BarWindow::BarWindow(BRect frame, const char* title, float maxValue, BWindow* owner)
    : BWindow(frame, title, B_TITLED_WINDOW, B_NOT_RESIZABLE | B_NOT_CLOSABLE | B_NOT_ZOOMABLE, B_CURRENT_WORKSPACE),
      statusBar(nullptr),
      stopped(false)
{
    BView* background = new BView(Bounds(), "", B_FOLLOW_NONE, B_WILL_DRAW);
    background->SetViewColor(220, 220, 220, 255);
    AddChild(background);

    statusBar = new BStatusBar(BRect(10, 10, 240, 50), "", nullptr, nullptr);
    statusBar->SetMaxValue(maxValue);
    background->AddChild(statusBar);

    BButton* stop = new BButton(BRect(180, 50, 240, 74), "", "Stop", new BMessage(MSG_STOP),
                                B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE);
    background->AddChild(stop);
    stop->SetTarget(this);

    SetParentWindow(owner);
    // The window is narrow: the title bar shows the title cut, never cut by the window manager.
    SetTitleFitsFrame(true);
    Show();
}

BarWindow::~BarWindow() {}

void BarWindow::MessageReceived(BMessage* message)
{
    switch (message->what) {
        case MSG_STOP:
            stopped = true;
            break;
        case MSG_UPDATE_BAR:
            AdvanceBar(message);
            break;
        default:
            BWindow::MessageReceived(message);
            break;
    }
}

void BarWindow::DispatchMessage(BMessage* message, BHandler* target)
{
    // The close button's quit request carries "be:close_box"; the stream's own does not.
    if (message->what == B_QUIT_REQUESTED && message->HasBool("be:close_box")) {
        stopped = true;
        return;
    }
    BWindow::DispatchMessage(message, target);
}

bool BarWindow::StopPressed() const
{
    return stopped;
}

// However far the stream has run ahead, the bar catches up in one step: the deltas
// of every 'updb' still queued are folded into this one.
void BarWindow::AdvanceBar(BMessage* message)
{
    float delta = 0;
    message->FindFloat("delta", 0, &delta);
    BMessageQueue* queue = MessageQueue();
    while (BMessage* queued = queue->FindMessage(MSG_UPDATE_BAR, 0)) {
        float more = 0;
        queued->FindFloat("delta", 0, &more);
        delta += more;
        queue->RemoveMessage(queued);
        delete queued;
    }
    statusBar->Update(delta, nullptr, nullptr);
}
