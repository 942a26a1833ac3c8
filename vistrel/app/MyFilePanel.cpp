/*
 * Builds an open panel that targets the application and posts it a notice from the hiding hook.
 */
#include "MyFilePanel.h"

#include "Application.h"
#include "MessageCodes.h"
#include "Messenger.h"

MyFilePanel::MyFilePanel()
    : BFilePanel(B_OPEN_PANEL, &be_app_messenger, nullptr, 0, true, nullptr, nullptr, false, true)
{
}

void MyFilePanel::WasHidden()
{
    be_app->PostMessage(MSG_OPEN_PANEL_HIDDEN);
    BFilePanel::WasHidden();
}
