// The decoder process's work, run in a fork of the decoder server: load the
// translators that may read the picture (by its first bytes), enter the sandbox,
// identify and translate into shared pixel memory, report on the channel, exit.
#pragma once

#include "DecoderProtocol.h"

[[noreturn]] void run_decoder(const decoder_protocol::Request& request, int file, int channel);
