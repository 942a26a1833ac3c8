// The titles a window manager is given: never empty for a framed window (it would
// show a placeholder of its own, "Unnamed Window"), always valid UTF-8 (it may refuse
// other text), and cut to the window's width when the window asks for that.
#pragma once

#include <string>

#include "DisplayBackend.h"

namespace kit {

std::string manager_title(const std::string& title, WindowKind kind);
// The title cut at a character with a trailing '…' to what a title bar `width`
// pixels wide shows.
std::string title_fitting(const std::string& title, float width);

}  // namespace kit
