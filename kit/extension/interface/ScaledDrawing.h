// Scaled drawing: what BView::DrawBitmap(bitmap, source, destination) and its Async
// form do when the two rectangles differ in size, and how a window tells the kit
// which rows of a bitmap it changed.
//
// The mapping. A rectangle covers from its left and top edges to one past its right
// and bottom ones, as everywhere in the kit: BRect(0, 0, 9, 9) is ten pixels. The
// source rectangle (bitmap coordinates) is mapped onto the destination rectangle
// (view coordinates) by the one affine map that takes edge to edge; both may have
// fractional coordinates. The screen pixels drawn are those whose centres lie inside
// the destination and whose footprint meets the bitmap. Give the whole picture and
// its zoomed rectangle,
//     DrawBitmap(bitmap, bitmap->Bounds(), BRect(0, 0, width * zoom - 1, height * zoom - 1))
// and let the clipping (the update rectangle) bound the work: a draw costs the
// screen pixels it may touch, never the picture's, and a picture point lands on the
// same screen point whatever part is drawn and wherever the view is scrolled.
//
// Reduced along an axis (destination shorter than source), every screen pixel is
// the mean of the stored values of the picture pixels under its footprint, each
// weighted by the part of it the footprint covers: a box filter, within a level of
// the exact mean. Enlarged, every picture pixel is a sharp block of screen pixels
// (the picture pixel under each screen pixel's centre). Transparent pixels are
// blended over the checkerboard in B_OP_COPY as at one to one: squares of 8 screen
// pixels, fixed to the destination's top-left corner. On the 8-bit screen a reduced
// B_CMAP8 bitmap, a picture already reduced to that screen's palette, is
// error-diffused back to the palette (in squares of 64 screen pixels fixed to the
// destination, so that a partial redraw equals a whole one); any other bitmap goes
// to the screen as it would at one to one.
//
// Speed. The first reduced draw that can use them builds the bitmap's reductions
// (halves, quarters ... of its stored values, together about a third of its pixel
// memory, kept with the bitmap and freed with it) on the process's pixel workers;
// none exist before. A scale whose footprints fall on whole blocks of a reduction is
// drawn from it: with the picture's corner on a whole screen pixel, zooms of
// 1 / (m * 2^k) for small m (1/2, 1/3, 1/4, 1/6, 1/8, 1/12, 1/16 ...) read a few
// stored pixels a screen pixel however large the picture is. Any other reduction is
// computed from the picture's own pixels under the clipped screen pixels (exact,
// and as slow as that is), save for very small scales (below 1/256), whose result
// a reduction gives to within a level.
//
// The screen pixels of a draw are computed on the process's pixel workers, the
// calling thread among them; two windows drawing one bitmap reduced take turns.
//
// Changed pixels. The reductions follow the bitmap's pixels:
// - SetBits keeps them up to date itself.
// - Whoever writes through Bits() reports the rows written, after writing them, with
//   NoteBitmapRowsChanged. The next reduced draw brings the reductions over those
//   rows up to date, at the cost of those rows only. From a bitmap's first report on,
//   every writer of it is taken to report what it writes (a loading stream writes
//   rows while the window draws those reported so far).
// - Until then, a Bits() call makes the next reduced draw rebuild the reductions
//   whole, so a bitmap whose writers report nothing is never shown stale pixels,
//   only more slowly.
// A window showing a picture that still arrives at zoom z reports rows top to bottom,
// then redraws the screen rows their footprints touch, floor(top * z) to
// ceil((bottom + 1) * z) - 1, the first of which also shows the row above.
// Both functions may be called from any thread.
#pragma once

#include <cstddef>

#include "SupportDefs.h"

class BBitmap;

namespace kit {

// Rows firstRow to lastRow of the bitmap (bitmap coordinates, as Bounds() has them)
// were written. Cheap when the bitmap was never drawn reduced.
void NoteBitmapRowsChanged(const BBitmap* bitmap, int32 firstRow, int32 lastRow);

// The memory the bitmap's reductions take, in bytes: 0 until its first reduced draw.
size_t ScaledDrawingMemory(const BBitmap* bitmap);

}  // namespace kit
