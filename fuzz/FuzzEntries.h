// The bodies of the fuzz targets. Each takes one input, runs it through the code
// under test and returns 0; a fault shows as a sanitizer report or an abort. The
// libFuzzer targets call them, and so does the test suite's replay of every past
// crasher and fixture, so a case found once is run the same way for good.
//
// Every body may be called again and again in one process: nothing it makes
// outlives the call.
#pragma once

#include <cstddef>
#include <cstdint>

struct translator_descriptor;

// Prepares the process once: translator settings go to a private folder, so no
// user's settings change a run and no run changes them.
void FuzzSetUp();

// BMessage::Unflatten on the bytes, from a buffer and from a stream; a message it
// accepts must flatten and read back to the same bytes.
int FuzzMessageUnflatten(const uint8_t* data, size_t size);

// A loading ProgressiveBitmapStream driven by a sequence of WriteAt, Write, Seek,
// SetSize, ReadAt and ForceErrors that the input describes.
int FuzzStreamWrites(const uint8_t* data, size_t size);

// The stream's dithering: a B_RGB32 header of any rowBytes and bounds, then writes
// at any positions and of any lengths, and the whole-bitmap dither beside it.
int FuzzStreamDither(const uint8_t* data, size_t size);

// A translator's identify and translate hooks on the bytes as a file, into a
// loading stream; whatever identifies also runs into a plain memory stream.
int FuzzTranslatorRead(const translator_descriptor* translator, const uint8_t* data, size_t size);
// The same with pictures up to maxPictureBytes, for a codec whose every pixel costs
// more than most.
int FuzzTranslatorReadWithin(const translator_descriptor* translator, const uint8_t* data, size_t size,
                             int64_t maxPictureBytes);

// The translators' colour conversion: a profile made from ICC bytes, PNG's
// chromaticities and gamma, or code points, converting rows at once and on the
// workers (which must agree) and a palette.
int FuzzColorProfile(const uint8_t* data, size_t size);

// A translator's writer fed a bitmap stream that the input describes, with its
// settings and output type taken from the input; what it writes must read back.
int FuzzTranslatorWrite(const translator_descriptor* translator, const uint8_t* data, size_t size);
