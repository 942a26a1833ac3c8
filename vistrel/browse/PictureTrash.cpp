/*
 * Builds the alerts around moving a file to the trash and carries out the move. Move asks nothing
 * itself, so the caller shows MakeQuestion's alert first and calls Move only after kMoveButton.
 */
#include "PictureTrash.h"

#include <string>

#include "Alert.h"
#include "Trash.h"
#include "ValidUTF8.h"

namespace {

// File names are bytes; the alert shows them as text.
std::string Quoted(const char* name)
{
    // The escapes are the UTF-8 bytes of the curly quotation marks; a null name gives an empty
    // pair.
    return "\xE2\x80\x9C" + valid_utf8(name != nullptr ? name : "") + "\xE2\x80\x9D";
}

}  // namespace

BAlert* PictureTrash::MakeQuestion(const char* name)
{
    std::string text = "Move " + Quoted(name) + " to the Trash?";
    BAlert* alert = new BAlert("", text.c_str(), "Cancel", "Move to Trash", nullptr, B_WIDTH_AS_USUAL, B_WARNING_ALERT);
    alert->SetShortcut(kCancelButton, B_ESCAPE);
    return alert;
}

BAlert* PictureTrash::MakeFailure(const char* name, const char* reason)
{
    std::string text = Quoted(name) + " could not be moved to the Trash.";
    if (reason != nullptr && reason[0] != '\0')
        text += "\n\n" + valid_utf8(reason);
    return new BAlert("", text.c_str(), "OK", nullptr, nullptr, B_WIDTH_AS_USUAL, B_STOP_ALERT);
}

status_t PictureTrash::Move(const char* path, const char* name)
{
    std::string reason;
    status_t status = move_to_trash(path, &reason);
    // Go with a null invoker returns at once, so the status reaches the caller while the alert is
    // still up.
    if (status != B_OK)
        MakeFailure(name, reason.c_str())->Go(nullptr);
    return status;
}
