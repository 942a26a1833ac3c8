/*
 * Runs the window from construction to its closing answer: the constructor starts the message loop
 * and posts a set-up message, whose handler builds the view, fits the window to it and shows it.
 * MSG_SELECTION_SENT sets done and asks the window to quit. QuitRequested reads done to tell that
 * case from a cancellation, which invokes the cancel invoker.
 */
#include "OutputFormatWindow.h"

#include "Invoker.h"
#include "MessageCodes.h"
#include "TranslatorRoster.h"

namespace {

const BRect kFrame(100, 45, 425, 322);
const char* const kTitle = "Select Format";

}  // namespace

OutputFormatWindow::OutputFormatWindow(BPositionIO* stream, BInvoker* selectInvoker, BInvoker* cancelInvoker,
                                       BTranslatorRoster* roster)
    : BWindow(kFrame, kTitle, B_TITLED_WINDOW, 0, B_CURRENT_WORKSPACE),
      stream(stream),
      selectInvoker(selectInvoker),
      cancelInvoker(cancelInvoker),
      roster(roster),
      done(false),
      setUp(false)
{
    Run();
    PostMessage(MSG_DO_SETUP);
}

OutputFormatWindow::~OutputFormatWindow() {}

void OutputFormatWindow::MessageReceived(BMessage* message)
{
    switch (message->what) {
        case MSG_DO_SETUP:
            SetUp();
            break;
        case MSG_SELECTION_SENT:
            done = true;
            PostMessage(B_QUIT_REQUESTED);
            break;
        default:
            BWindow::MessageReceived(message);
            break;
    }
}

bool OutputFormatWindow::QuitRequested()
{
    if (!done && cancelInvoker != nullptr)
        cancelInvoker->Invoke(cancelInvoker->Message());
    return true;
}

void OutputFormatWindow::SetUp()
{
    if (setUp)
        return;
    if (roster == nullptr)
        roster = BTranslatorRoster::Default();
    OutputFormatView* view = new OutputFormatView(Bounds(), stream, selectInvoker, roster);
    // The window takes the view's size before the view becomes its child, so that this resize
    // cannot stretch the view.
    ResizeTo(view->Bounds().Width(), view->Bounds().Height());
    Lock();
    AddChild(view);
    Unlock();
    Show();
    setUp = true;
}
