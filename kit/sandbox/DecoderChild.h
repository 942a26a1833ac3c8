// The decoder process's work, run in a fork of the decoder server: load the
// translators that may read the picture (by its first bytes), enter the sandbox,
// identify and translate into shared pixel memory, report on the channel, exit.
#pragma once

#include "DecoderProtocol.h"

class BTranslatorRoster;

[[noreturn]] void run_decoder(const decoder_protocol::Request& request, BTranslatorRoster* roster, int file,
                              int channel);

// The roster for a request's folders, made once per folder list and kept.
BTranslatorRoster* roster_for(const decoder_protocol::Request& request);
