/*
 * Passes both calls straight to the default display server, keeping no text itself.
 */
#include "Clipboard.h"

#include "DisplayServer.h"

namespace kit {

void SetClipboardText(const std::string& text)
{
    DisplayServer::Default().CallSetClipboardText(text);
}

std::string ClipboardText()
{
    return DisplayServer::Default().CallClipboardText();
}

}  // namespace kit
