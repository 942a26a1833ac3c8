// Frames: how a translator delivers the frames of an animated picture, and how a
// caller asks for them. Everything travels in the ioExtension of an ordinary
// Translate call into the bitmap stream; no hook is added to the add-on interface.
//
// Asking. A caller that knows frames puts B_TRANSLATOR_EXT_FRAME (int32, from 0)
// into the ioExtension. A translator that knows nothing of frames ignores it and
// delivers its picture as always; the caller then sees no frame count and takes the
// picture as the only frame. A caller that does not ask gets what it always got:
// the first picture of the file, delivered as the file's decoder produces it.
//
// Delivering. Every frame is delivered whole and composited: the canvas as it stands
// after the disposal and blending of every frame up to and including the one asked
// for. The caller never composites. All frames of a file have the same size. Frame 0
// still arrives row by row as the decoder produces it, where the format allows.
//
// Reporting. Whenever the translator read the frame asked for, it replaces these
// fields of the ioExtension (before it returns; on success and on failure alike when
// it got that far):
//   B_TRANSLATOR_EXT_FRAME_COUNT      int32  frames in the file (1 for a still)
//   B_TRANSLATOR_EXT_FRAME_LOOPS      int32  times the whole animation plays; 0: for ever
//   B_TRANSLATOR_EXT_FRAME_DURATIONS  int64, one a frame: how long each frame shows,
//                                      in microseconds, as the file says (0 stays 0:
//                                      how to show very short frames is the player's
//                                      choice, not the translator's)
//   B_TRANSLATOR_EXT_FRAME_DISPOSAL   int32  frame_disposal of the delivered frame
//   B_TRANSLATOR_EXT_FRAME_BLEND      int32  frame_blend of the delivered frame
// Disposal and blend are for information (a picture inspector): they have already
// been applied. A frame index at or past the count fails with B_BAD_INDEX and
// delivers nothing, but still reports the count.
//
// Sessions. Compositing frame N needs frames 0..N-1. To let a player decode frames
// in order without starting over for each, a caller may ask the translator to keep
// its decoder between calls: it puts B_TRANSLATOR_EXT_FRAME_SESSION (int64) into the
// ioExtension, 0 for a new session. The translator answers with the session's token
// in that field and with B_TRANSLATOR_EXT_FRAME_SESSION_END (pointer to a
// frame_session_end_func). On the next call the caller passes the same message
// again, with the same source (the same stream, or one with the same bytes): asking
// for a later frame continues from the one before; asking for an earlier one starts
// over. A session holds the decoder's state, its canvas (with what a frame disposed
// to the previous canvas covers) and the file's bytes, read once; never a pointer to
// the caller's streams, and never a frame beyond the canvas: the caller holds the
// frames it keeps. The caller ends a session by calling the end function with its
// token, once, while the add-on is loaded (the roster keeps add-ons loaded while it
// lives). An unknown or ended token is harmless: the translator starts over and
// answers with a new token. A translator keeps a few sessions at most and drops the
// least recently used one first, so a caller that never ends its sessions costs
// memory, never correctness.
//
// Threads. The calls are ordinary Translate calls: any thread, several at once with
// their own messages. One session is used by one call at a time; a call that finds
// its session in use by another starts a session of its own.
#pragma once

#include "SupportDefs.h"

#define B_TRANSLATOR_EXT_FRAME_COUNT "/frameCount"
#define B_TRANSLATOR_EXT_FRAME_LOOPS "/frameLoops"
#define B_TRANSLATOR_EXT_FRAME_DURATIONS "/frameDurations"
#define B_TRANSLATOR_EXT_FRAME_DISPOSAL "/frameDisposal"
#define B_TRANSLATOR_EXT_FRAME_BLEND "/frameBlend"
#define B_TRANSLATOR_EXT_FRAME_SESSION "/frameSession"
#define B_TRANSLATOR_EXT_FRAME_SESSION_END "/frameSessionEnd"

// What becomes of a frame's area before the next frame is drawn.
enum frame_disposal {
    B_FRAME_DISPOSE_NONE = 0,        // left as drawn
    B_FRAME_DISPOSE_BACKGROUND = 1,  // cleared to transparent
    B_FRAME_DISPOSE_PREVIOUS = 2     // put back as it was before the frame
};

// How a frame's pixels meet the canvas.
enum frame_blend {
    B_FRAME_BLEND_SOURCE = 0,  // replace what is there, alpha included
    B_FRAME_BLEND_OVER = 1     // drawn over what is there
};

extern "C" typedef void (*frame_session_end_func)(int64 token);
