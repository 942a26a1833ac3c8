// The decoder server: a process forked from the program before it starts threads.
// It waits on one socket for requests (a Request with the picture's descriptor, the
// decoder's end of its data channel and the server's end of its status channel) and
// forks one decoder for each. It tells the viewer the decoder's pid (Started), ends
// it when the viewer sends End or lets go of the status channel, reaps it and says
// how it ended (Exited). It dies with the program, and its decoders with it.
#pragma once

// The viewer's end of the server's socket, or -1 when no server runs.
int decoder_server_socket();
