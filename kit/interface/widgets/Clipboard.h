// The desktop's clipboard for text, as the text fields use it: the display's own
// clipboard on the desktop, one kept in the process on the headless screen.
#pragma once

#include <string>

namespace kit {

void SetClipboardText(const std::string& text);
std::string ClipboardText();

}  // namespace kit
