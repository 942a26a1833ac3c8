/*
 * Hands a file to GIO's trash and turns a failure into a status, with the message going to reason
 * when the caller wants it.
 */
#include "Trash.h"

#include <gio/gio.h>

#include "Errors.h"

namespace {

status_t status_of_gio_error(const GError* error)
{
    // Codes are numbered separately in each GError domain, so one from elsewhere must not reach
    // the switch.
    if (error->domain != G_IO_ERROR)
        return B_ERROR;
    switch (error->code) {
        case G_IO_ERROR_NOT_FOUND:
            return B_ENTRY_NOT_FOUND;
        case G_IO_ERROR_PERMISSION_DENIED:
            return B_PERMISSION_DENIED;
        case G_IO_ERROR_NOT_SUPPORTED:
            return B_UNSUPPORTED;
        default:
            return B_ERROR;
    }
}

}  // namespace

status_t move_to_trash(const char* path, std::string* reason)
{
    if (path == nullptr || path[0] == '\0')
        return B_BAD_VALUE;
    GFile* file = g_file_new_for_path(path);
    GError* error = nullptr;
    gboolean trashed = g_file_trash(file, nullptr, &error);
    g_object_unref(file);
    if (trashed)
        return B_OK;
    status_t status = error != nullptr ? status_of_gio_error(error) : B_ERROR;
    // The message belongs to the error, so it is copied before g_error_free.
    if (reason != nullptr)
        *reason = error != nullptr ? error->message : "The file could not be moved to the Trash.";
    if (error != nullptr)
        g_error_free(error);
    return status;
}
