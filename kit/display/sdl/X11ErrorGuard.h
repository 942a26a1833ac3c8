// Keeps X protocol errors from ending the program. Xlib's default handler exits on
// any error, and some errors are a race the viewer cannot avoid: SDL wakes its
// event wait by sending a client message on a second connection, which the X
// server may handle after the window it names has been destroyed on the first.
#pragma once

namespace kit {

// Installs the handler when SDL runs on X11; does nothing elsewhere. Call on the
// display server's thread after SDL_Init.
void install_x11_error_guard();

}  // namespace kit
