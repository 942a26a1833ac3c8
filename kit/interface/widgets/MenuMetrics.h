// The measures of an open menu, shared by the menu's layout and its items' drawing.
#pragma once

namespace kit {
namespace menu {

constexpr float kMarkColumn = 20;   // room at the left for the check mark
constexpr float kShortcutGap = 24;  // between a label and its shortcut
constexpr float kArrowColumn = 14;  // room at the right for a submenu's arrow
constexpr float kRightPadding = 8;
constexpr float kItemPadding = 5;  // above and below a label, together
constexpr float kSeparatorHeight = 8;
constexpr float kBorder = 1;         // the outline around the menu
constexpr float kVerticalInset = 2;  // between the outline and the first and last items
constexpr float kMinimumWidth = 60;
constexpr float kRowItemGap = 16;  // between items laid out in a row

}  // namespace menu
}  // namespace kit
