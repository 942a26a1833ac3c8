/*
 * Hosts the settings view: the constructor starts the message loop and posts a set-up message, and
 * SetUp then builds the view, sizes the window and shows it. Quitting is never refused.
 */
#include "XlatSettingsWindow.h"

#include "Invoker.h"
#include "MessageCodes.h"
#include "TranslatorRoster.h"

namespace {

const BRect kFrame(100, 45, 425, 322);
const char* const kTitle = "Translator Settings";

}  // namespace

XlatSettingsWindow::XlatSettingsWindow(BInvoker* quitInvoker, BTranslatorRoster* roster)
    : BWindow(kFrame, kTitle, B_TITLED_WINDOW, 0, B_CURRENT_WORKSPACE),
      quitInvoker(quitInvoker),
      roster(roster),
      setUp(false)
{
    Run();
    PostMessage(MSG_DO_SETUP);
}

XlatSettingsWindow::~XlatSettingsWindow() {}

void XlatSettingsWindow::MessageReceived(BMessage* message)
{
    if (message->what == MSG_DO_SETUP)
        SetUp();
    else
        BWindow::MessageReceived(message);
}

bool XlatSettingsWindow::QuitRequested()
{
    if (quitInvoker != nullptr)
        quitInvoker->Invoke(quitInvoker->Message());
    return true;
}

void XlatSettingsWindow::SetUp()
{
    // A repeated set-up message must not add a second view.
    if (setUp)
        return;
    if (roster == nullptr)
        roster = BTranslatorRoster::Default();
    XlatSettingsView* view = new XlatSettingsView(Bounds(), roster);
    // Resizing comes before AddChild because the view follows all sides and would be stretched
    // along with the window.
    ResizeTo(view->Bounds().Width(), view->Bounds().Height());
    Lock();
    AddChild(view);
    Unlock();
    Show();
    setUp = true;
}
