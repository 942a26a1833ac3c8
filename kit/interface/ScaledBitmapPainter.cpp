/*
 * Draws part of a bitmap, scaled, as rows of 32-bit pixels handed to a sink. The constructor does
 * the geometry: it finds the surface pixels to draw, picks a reduced copy of the picture to read,
 * and lists for each column and row the source pixels and weights it needs. Draw() then splits the
 * wanted rectangles into bands, and each band is sampled, has its transparency settled, is
 * dithered if asked, and goes to the sink. Bands may run on several threads at once, so rendering
 * only reads the object and writes to per-thread scratch buffers. The pyramid's lock, taken in the
 * constructor, stays held while its levels are read.
 */
#include "ScaledBitmapPainter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "BitmapPyramid.h"
#include "ColorConversion.h"
#include "ConversionWorkers.h"
#include "Painter.h"

namespace kit {

namespace {

// The weights of one output pixel add up to exactly kWeightOne, so a flat colour comes out
// unchanged. At 16384 even a single full weight fits the signed 16-bit lanes of the multiply-add.
constexpr int32 kWeightShift = 14;
constexpr uint32 kWeightOne = 1u << kWeightShift;
// The horizontal pass keeps this many fraction bits of each value (so that its
// sums fit a signed 16-bit lane).
constexpr int32 kFractionBits = 7;
// Footprints this many times a reduction's block may be read from it even when
// they cut its blocks: the error is then below one level.
constexpr double kFarFactor = 256;
// How far off a whole block an edge may be and still count as on it.
constexpr double kEdgeTolerance = 1e-3;
constexpr int32 kDiffusionSquare = 64;
// Draws smaller than this stay on the calling thread.
constexpr int64 kPixelsForWorkers = 32 * 1024;
// About this many level rows feed one band.
constexpr int32 kLevelRowsPerBand = 64;

// Buffers only grow and keep old contents, so callers must write before they read. `which` keeps
// apart the three buffers that one band uses at the same time: 0 for its pixels, 1 for a converted
// source row, 2 for the vertical sums. A later call with the same index on the same thread may
// move the data.
std::vector<uint32>& scratch32(size_t count, int which)
{
    thread_local std::vector<uint32> buffers[3];
    std::vector<uint32>& buffer = buffers[which];
    if (buffer.size() < count)
        buffer.resize(count);
    return buffer;
}

std::vector<uint16>& scratch16(size_t count)
{
    thread_local std::vector<uint16> buffer;
    if (buffer.size() < count)
        buffer.resize(count);
    return buffer;
}

// Divides by 255 with rounding and without a division, for products of two 8-bit values: 255 * 255
// = 65025 gives 255.
inline uint32 div255(uint32 x)
{
    x += 128;
    return (x + (x >> 8)) >> 8;
}

// A surface coordinate as a pixel index; rectangles far off the surface stay far off.
inline int32 pixel_at(double v)
{
    return (int32)std::clamp(v, -1e9, 1e9);
}

// Rounds up, so a partial block at the end still counts: 5 pixels at level 1 make 3 blocks, the
// last covering one pixel. The 64-bit sum cannot overflow for large sizes.
inline int32 reduced_size(int32 size, int32 level)
{
    return (int32)(((int64)size + ((int64)1 << level) - 1) >> level);
}

// The horizontal pass over one level row: the weighted sum of each output
// column's taps, with kFractionBits of fraction, channels B, G, R, A (A is only
// meaningful when the bitmap has alpha).
#ifdef __SSE2__
void filter_row(const uint32* source, int32 sourceFirst, const int32* start, const int32* count, const int32* offset,
                const uint16* weights, int32 width, uint16* out)
{
    // `source` points at column sourceFirst, not at column 0, hence the subtraction below. The
    // largest result is 255 * 128 = 32640, which the signed saturating pack at the end passes
    // unchanged.
    const __m128i zero = _mm_setzero_si128();
    const __m128i round = _mm_set1_epi32(1 << (kWeightShift - kFractionBits - 1));
    for (int32 x = 0; x < width; x++) {
        const uint32* p = source + (start[x] - sourceFirst);
        const uint16* w = weights + offset[x];
        int32 n = count[x], k = 0;
        __m128i sum = zero;
        // Two taps at a time: their channels interleaved as 16-bit pairs, each
        // pair multiplied by the two weights and added in one step.
        for (; k + 2 <= n; k += 2) {
            __m128i pixels = _mm_loadl_epi64((const __m128i*)(const void*)(p + k));
            __m128i paired = _mm_unpacklo_epi8(_mm_unpacklo_epi8(pixels, _mm_srli_si128(pixels, 4)), zero);
            __m128i weight = _mm_set1_epi32((int32)((uint32)w[k] | ((uint32)w[k + 1] << 16)));
            sum = _mm_add_epi32(sum, _mm_madd_epi16(paired, weight));
        }
        // An odd last tap is widened to 32-bit lanes, so the upper half of each pair is zero and
        // the multiply-add yields the plain product.
        if (k < n) {
            __m128i pixel = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128((int32)p[k]), zero), zero);
            sum = _mm_add_epi32(sum, _mm_madd_epi16(pixel, _mm_set1_epi32(w[k])));
        }
        sum = _mm_srli_epi32(_mm_add_epi32(sum, round), kWeightShift - kFractionBits);
        _mm_storel_epi64((__m128i*)(void*)(out + (size_t)x * 4), _mm_packs_epi32(sum, sum));
    }
}
#else
// Gives the same values as the vector version. A channel's sum is at most 255 * 16384, so 32 bits
// are ample.
void filter_row(const uint32* source, int32 sourceFirst, const int32* start, const int32* count, const int32* offset,
                const uint16* weights, int32 width, uint16* out)
{
    constexpr uint32 kRound = 1u << (kWeightShift - kFractionBits - 1);
    for (int32 x = 0; x < width; x++) {
        const uint32* p = source + (start[x] - sourceFirst);
        const uint16* w = weights + offset[x];
        uint32 sums[4] = {0, 0, 0, 0};
        for (int32 k = 0; k < count[x]; k++)
            for (int c = 0; c < 4; c++)
                sums[c] += ((p[k] >> (8 * c)) & 0xff) * w[k];
        for (int c = 0; c < 4; c++)
            out[(size_t)x * 4 + c] = (uint16)((sums[c] + kRound) >> (kWeightShift - kFractionBits));
    }
}
#endif

// The vertical pass: adds two rows of the horizontal pass's sums, weighted, into
// 32-bit accumulators.
void add_weighted_rows(const uint16* a, const uint16* b, uint16 weightA, uint16 weightB, size_t count, uint32* sums)
{
    // `count` counts channel values, four to a pixel, so each vector step handles two pixels.
    // Inputs reach 32640 and a pixel's weights total 16384, so the finished sum stays below 2^31
    // and the signed multiply-add is exact.
    size_t i = 0;
#ifdef __SSE2__
    const __m128i weights = _mm_set1_epi32((int32)((uint32)weightA | ((uint32)weightB << 16)));
    for (; i + 8 <= count; i += 8) {
        __m128i va = _mm_loadu_si128((const __m128i*)(const void*)(a + i));
        __m128i vb = _mm_loadu_si128((const __m128i*)(const void*)(b + i));
        __m128i* into = (__m128i*)(void*)(sums + i);
        _mm_storeu_si128(into,
                         _mm_add_epi32(_mm_loadu_si128(into), _mm_madd_epi16(_mm_unpacklo_epi16(va, vb), weights)));
        _mm_storeu_si128(into + 1,
                         _mm_add_epi32(_mm_loadu_si128(into + 1), _mm_madd_epi16(_mm_unpackhi_epi16(va, vb), weights)));
    }
#endif
    for (; i < count; i++)
        sums[i] += (uint32)a[i] * weightA + (uint32)b[i] * weightB;
}

// The accumulators, rounded, as 0xAARRGGBB pixels.
void pack_row(const uint32* sums, int32 width, bool opaque, uint32* out)
{
    // Both passes' scales come off here at once: 14 weight bits from the vertical pass and 7
    // fraction bits left by the horizontal one.
    constexpr int32 kShift = kWeightShift + kFractionBits;
    constexpr uint32 kRound = 1u << (kShift - 1);
    // For a bitmap without alpha the fourth channel holds whatever its bytes held; OR-ing in 0xff
    // makes the pixel opaque regardless.
    const uint32 alpha = opaque ? 0xff000000u : 0;
    int32 x = 0;
#ifdef __SSE2__
    const __m128i round = _mm_set1_epi32((int32)kRound);
    for (; x + 2 <= width; x += 2) {
        __m128i lo =
            _mm_srli_epi32(_mm_add_epi32(_mm_loadu_si128((const __m128i*)(const void*)(sums + x * 4)), round), kShift);
        __m128i hi = _mm_srli_epi32(
            _mm_add_epi32(_mm_loadu_si128((const __m128i*)(const void*)(sums + x * 4 + 4)), round), kShift);
        __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(lo, hi), _mm_setzero_si128());
        _mm_storel_epi64((__m128i*)(void*)(out + x), _mm_or_si128(bytes, _mm_set1_epi32((int32)alpha)));
    }
#endif
    for (; x < width; x++) {
        const uint32* c = sums + (size_t)x * 4;
        uint32 value = 0;
        for (int i = 0; i < 4; i++)
            value |= std::min(255u, (c[i] + kRound) >> kShift) << (8 * i);
        out[x] = value | alpha;
    }
}

}  // namespace

// Any early return leaves fArea inverted, and Draw() then does nothing. The order of the later
// steps matters: the taps index rows and columns of the chosen level, so the level must be settled
// first, and fArea is set last, from the trimmed taps.
ScaledBitmapPainter::ScaledBitmapPainter(const BBitmap* bitmap, BRect source, BRect destination, clipping_rect limit,
                                         bool diffuse)
    : fBitmap(bitmap),
      fPyramid(nullptr),
      fX(),
      fY(),
      fLevel(0),
      fNearest(true),
      fHasAlpha(space_has_alpha(bitmap->ColorSpace())),
      fDiffuse(diffuse),
      fCheckerLeft(pixel_at(std::floor(destination.left))),
      fCheckerTop(pixel_at(std::floor(destination.top))),
      fArea({0, 0, -1, -1})
{
    BRect bounds = bitmap->Bounds();
    double sourceWidth = (double)source.right - source.left + 1, sourceHeight = (double)source.bottom - source.top + 1;
    double width = (double)destination.right - destination.left + 1;
    double height = (double)destination.bottom - destination.top + 1;
    // Written as a negated test so that NaN sizes, for which every comparison is false, are turned
    // away too.
    if (!(sourceWidth > 0 && sourceHeight > 0 && width > 0 && height > 0)
        || !std::isfinite(sourceWidth / width + sourceHeight / height + destination.left + destination.top + source.left
                          + source.top))
        return;
    // The step is source pixels per destination pixel, so 100 columns drawn into 25 give 4. Source
    // positions are made relative to the bitmap's own left and top, which need not be 0.
    fX = {(double)source.left - bounds.left, sourceWidth / width, destination.left, width, bounds.IntegerWidth() + 1};
    fY = {(double)source.top - bounds.top, sourceHeight / height, destination.top, height, bounds.IntegerHeight() + 1};
    // Shrinking along one axis is enough to need the box filter; the other axis then gets a single
    // tap of full weight per pixel.
    fNearest = fX.step <= 1 && fY.step <= 1;

    clipping_rect area = DrawnArea(destination, fDiffuse ? DiffusionLimit(limit) : limit);
    if (!is_valid(area))
        return;
    UseReductions();
    MakeTaps(fX, fLevel, area.left, area.right, &fColumns);
    MakeTaps(fY, fLevel, area.top, area.bottom, &fRows);
    Trim(&fColumns, &area.left, &area.right);
    Trim(&fRows, &area.top, &area.bottom);
    fArea = area;
}

// Whole squares are diffused, so that the dither does not depend on what is drawn.
clipping_rect ScaledBitmapPainter::DiffusionLimit(clipping_rect limit) const
{
    // Rounds down to a multiple of the square also left of the origin, where plain division would
    // round toward zero: an offset of -1 belongs to square -1, which starts at -64. With the
    // origin at 0, a limit of 70 to 100 widens to 64 to 127.
    auto square = [](int32 v, int32 origin) {
        int32 d = v - origin;
        int32 index = d >= 0 ? d / kDiffusionSquare : -((-d + kDiffusionSquare - 1) / kDiffusionSquare);
        return origin + index * kDiffusionSquare;
    };
    return {square(limit.left, fCheckerLeft), square(limit.top, fCheckerTop),
            square(limit.right, fCheckerLeft) + kDiffusionSquare - 1,
            square(limit.bottom, fCheckerTop) + kDiffusionSquare - 1};
}

// The surface pixels inside the limit whose centres lie in the destination.
clipping_rect ScaledBitmapPainter::DrawnArea(BRect destination, clipping_rect limit) const
{
    // Pixel x has its centre at x + 0.5. The start is inclusive and the end exclusive, so
    // adjoining destinations share no pixel and leave no gap: a length of 5 from 10.3 draws 10 to
    // 14, and the next one starts at 15.
    return {std::max(limit.left, pixel_at(std::ceil(destination.left - 0.5))),
            std::max(limit.top, pixel_at(std::ceil(destination.top - 0.5))),
            std::min(limit.right, pixel_at(std::ceil(destination.left + fX.destinationLength - 0.5)) - 1),
            std::min(limit.bottom, pixel_at(std::ceil(destination.top + fY.destinationLength - 0.5)) - 1)};
}

// Picks the reduction to read, and holds the pyramid's lock while it is read; the
// bitmap itself when the pyramid cannot be had.
void ScaledBitmapPainter::UseReductions()
{
    int32 levels = BitmapPyramid::CountLevelsFor(fX.size, fY.size);
    // One level serves both axes, so the finer one wins. Going finer is harmless for the other
    // axis: edges that fall on large blocks also fall on the smaller blocks inside them.
    fLevel = std::min(AxisLevel(fX, levels), AxisLevel(fY, levels));
    if (fLevel == 0)
        return;
    fPyramid = BitmapInternals::MakePyramid(fBitmap);
    if (fPyramid != nullptr) {
        fPyramidLock = std::unique_lock<std::mutex>(fPyramid->Lock());
        // Prepare() runs under the lock. When it fails the lock is released, and the level drops
        // to 0 so that the taps made next refer to the bitmap's own pixels.
        if (fPyramid->Prepare())
            return;
        fPyramidLock.unlock();
    }
    fLevel = 0;
}

// The coarsest reduction whose blocks the footprints along this axis either fall on
// exactly or dwarf.
int32 ScaledBitmapPainter::AxisLevel(const Axis& axis, int32 levels)
{
    if (axis.step <= 1)
        return 0;
    int32 level = 0;
    // First finds the largest block not wider than a footprint, then steps back until one fits.
    // With a step of 6, blocks of 4 are tried and refused, and blocks of 2 are taken if the origin
    // is even.
    while (level + 1 < levels && (double)((int64)1 << (level + 1)) <= axis.step * (1 + 1e-9))
        level++;
    for (; level > 0; level--) {
        double block = (double)((int64)1 << level);
        if (Aligned(axis, level) || block * kFarFactor <= axis.step)
            return level;
    }
    return 0;
}

// Whether every footprint edge lies on a block edge of the level: the step is a
// whole number of blocks (to within a thousandth of a pixel over the whole
// destination) and so is the picture position of the surface's pixel edge 0.
bool ScaledBitmapPainter::Aligned(const Axis& axis, int32 level)
{
    double block = (double)((int64)1 << level);
    // An error in the step adds up from pixel to pixel, so it is multiplied by the destination
    // length before it is compared with the tolerance.
    double blocks = std::round(axis.step / block);
    if (blocks < 1 || std::fabs(axis.step - blocks * block) * std::max(1.0, axis.destinationLength) > kEdgeTolerance)
        return false;
    // Extends the mapping back to surface coordinate 0. If that falls on a block edge and the step
    // is whole blocks, the edges of all the other pixels do too. With a step and block of 4, a
    // source start of 0 drawn at 3 gives -12, which fits; a source start of 2 gives -10, which
    // does not.
    double origin = axis.sourceStart - axis.destinationStart * axis.step;
    return std::fabs(origin - block * std::round(origin / block)) <= kEdgeTolerance;
}

// Lists, for each surface pixel from low to high, the run of level pixels it reads: where it
// starts, how many there are, and where their weights begin in the shared list. A count of 0 means
// the pixel shows nothing of the bitmap.
void ScaledBitmapPainter::MakeTaps(const Axis& axis, int32 level, int32 low, int32 high, Taps* taps)
{
    size_t n = (size_t)std::max(0, high - low + 1);
    taps->first = low;
    taps->start.assign(n, 0);
    taps->count.assign(n, 0);
    taps->offset.assign(n, 0);
    taps->weights.clear();
    double block = (double)((int64)1 << level);
    int32 levelSize = reduced_size(axis.size, level);
    bool snap = axis.step > 1 && Aligned(axis, level);
    std::vector<double> coverage;
    for (size_t i = 0; i < n; i++) {
        double s = (double)low + (double)i - axis.destinationStart;
        taps->offset[i] = (int32)taps->weights.size();
        // An enlarged axis forces level 0 in AxisLevel(), so the index is a pixel of the bitmap
        // itself. With a step of 0.5 from 0, pixels 0 and 1 read source 0, and pixels 2 and 3 read
        // source 1.
        if (axis.step <= 1) {
            // The picture pixel under the centre; the nudge settles centres that fall
            // on a pixel edge the same way wherever the draw starts.
            double index = std::floor(axis.sourceStart + (s + 0.5) * axis.step + 1e-7);
            if (index < 0 || index >= axis.size)
                continue;
            taps->start[i] = (int32)index;
            taps->count[i] = 1;
            taps->weights.push_back((uint16)kWeightOne);
            continue;
        }
        // Drawn when its centre is on the bitmap, as when enlarged, so that the edge
        // pixels do not depend on the rectangles' extent beyond the bitmap.
        double centre = axis.sourceStart + (s + 0.5) * axis.step + 1e-7;
        if (centre < 0 || centre >= axis.size)
            continue;
        double from = axis.sourceStart + s * axis.step, to = from + axis.step;
        // Pulls edges that are off by a rounding error onto the block edge, so that a neighbouring
        // block does not become an extra tap with almost no weight.
        if (snap) {
            from = block * std::round(from / block);
            to = block * std::round(to / block);
        }
        from = std::max(from, 0.0);
        to = std::min(to, (double)axis.size);
        if (to - from < 1e-9)
            continue;
        // Positions are in bitmap pixels, indices in blocks of the level. The end is exclusive, so
        // a footprint ending exactly on a block edge does not take in the next block.
        int32 first = std::min(levelSize - 1, (int32)std::floor(from / block));
        int32 last = std::min(levelSize - 1, (int32)std::ceil(to / block) - 1);
        last = std::max(first, last);
        coverage.clear();
        double total = 0;
        for (int32 k = first; k <= last; k++) {
            // The last block may stand for fewer pixels than the others; it is weighted by the
            // pixels it really covers.
            double blockEnd = std::min((double)(k + 1) * block, (double)axis.size);
            double covered = std::max(0.0, std::min(to, blockEnd) - std::max(from, k * block));
            coverage.push_back(covered);
            total += covered;
        }
        uint32 sum = 0;
        size_t largest = 0;
        for (size_t k = 0; k < coverage.size(); k++) {
            uint32 weight = (uint32)std::lround(coverage[k] / total * kWeightOne);
            taps->weights.push_back((uint16)weight);
            sum += weight;
            if (coverage[k] > coverage[largest])
                largest = k;
        }
        // Rounding each weight can miss the exact total, and the largest tap takes the difference,
        // where it shows least. A step of 2.5 covers 1, 1 and 0.5 pixels, giving 6554, 6554 and
        // 3277, which is one too many; the first becomes 6553. A negative difference works through
        // unsigned wraparound.
        taps->weights[(size_t)taps->offset[i] + largest] += (uint16)(kWeightOne - sum);
        taps->start[i] = first;
        taps->count[i] = (int32)coverage.size();
    }
}

// Drops the surface pixels at either end that show nothing of the bitmap.
void ScaledBitmapPainter::Trim(Taps* taps, int32* low, int32* high)
{
    // RenderBox() takes its source range from the first and last pixel of a band, so pixels
    // without taps must not remain at the ends.
    size_t n = taps->count.size(), first = 0, last = n;
    while (first < n && taps->count[first] == 0)
        first++;
    while (last > first && taps->count[last - 1] == 0)
        last--;
    // An inverted range on either axis makes fArea invalid, which turns the whole draw off.
    if (first >= last) {
        *low = 0;
        *high = -1;
        return;
    }
    // The tail goes first, because erasing the front would shift the index `last`. The weights
    // stay whole, since the offsets kept still point into the full list.
    auto keep = [&](std::vector<int32>& v) {
        v.erase(v.begin() + (ptrdiff_t)last, v.end());
        v.erase(v.begin(), v.begin() + (ptrdiff_t)first);
    };
    keep(taps->start);
    keep(taps->count);
    keep(taps->offset);
    taps->first += (int32)first;
    *low = taps->first;
    *high = taps->first + (int32)(last - first) - 1;
}

// The rectangles must lie inside fArea: the renderers index the taps from these coordinates
// without checking them.
void ScaledBitmapPainter::MakeBands(const std::vector<clipping_rect>& rects, std::vector<Band>* bands) const
{
    if (fDiffuse) {
        for (const clipping_rect& rect : rects) {
            // fArea does not start before the checker origin, so these differences are not
            // negative and plain division finds the square.
            int32 firstColumn = (rect.left - fCheckerLeft) / kDiffusionSquare;
            int32 lastColumn = (rect.right - fCheckerLeft) / kDiffusionSquare;
            int32 firstRow = (rect.top - fCheckerTop) / kDiffusionSquare;
            int32 lastRow = (rect.bottom - fCheckerTop) / kDiffusionSquare;
            for (int32 row = firstRow; row <= lastRow; row++)
                for (int32 column = firstColumn; column <= lastColumn; column++) {
                    clipping_rect square = {fCheckerLeft + column * kDiffusionSquare,
                                            fCheckerTop + row * kDiffusionSquare,
                                            fCheckerLeft + (column + 1) * kDiffusionSquare - 1,
                                            fCheckerTop + (row + 1) * kDiffusionSquare - 1};
                    // The whole square is rendered but only the wanted part is shown. Error
                    // diffusion carries from pixel to pixel, so starting inside a square would
                    // give another dither than a full draw does.
                    bands->push_back({intersect(square, fArea), intersect(square, rect)});
                }
        }
        return;
    }
    // Bands are sized by the source rows they read, not by their height: a step of 4 read at level
    // 0 gives 16 rows, and at level 2 gives 64. The lower bound of 4 keeps strong reductions from
    // filtering the rows shared by neighbouring bands too often.
    double rowsPerPixel = fNearest ? 1 : std::max(1.0, fY.step / (double)((int64)1 << fLevel));
    int32 height = std::clamp((int32)(kLevelRowsPerBand / rowsPerPixel), 4, 64);
    for (const clipping_rect& rect : rects)
        for (int32 y = rect.top; y <= rect.bottom; y += height) {
            clipping_rect band = {rect.left, y, rect.right, std::min(rect.bottom, y + height - 1)};
            bands->push_back({band, band});
        }
}

void ScaledBitmapPainter::Draw(const std::vector<clipping_rect>& rects, Output output, const RowSink& sink)
{
    if (!is_valid(fArea))
        return;
    std::vector<Band> bands;
    MakeBands(rects, &bands);
    // Counts what is rendered, not what is shown, so a small update of a dithered picture counts
    // its whole squares. The product is 64-bit so that large draws do not overflow.
    int64 pixels = 0;
    for (const Band& band : bands)
        pixels += (int64)(band.area.right - band.area.left + 1) * (band.area.bottom - band.area.top + 1);
    auto work = [&](int part) { RenderBand(bands[(size_t)part], output, sink); };
    if (pixels < kPixelsForWorkers) {
        for (size_t i = 0; i < bands.size(); i++)
            work((int)i);
        return;
    }
    // The sink may now be called from several threads and with bands in any order, so it must not
    // count on rows arriving from top to bottom.
    ConversionWorkers::Shared().Run((int)bands.size(), work);
}

// The order of the steps is fixed: transparency is settled before dithering, since Diffuse() looks
// only at colour and makes its output opaque. The buffer covers band.area, and rows and columns
// outside band.shown are dropped when the rows go to the sink.
void ScaledBitmapPainter::RenderBand(const Band& band, Output output, const RowSink& sink) const
{
    const clipping_rect& area = band.area;
    int32 width = area.right - area.left + 1, height = area.bottom - area.top + 1;
    std::vector<uint32>& pixels = scratch32((size_t)width * height, 0);
    if (fNearest)
        RenderNearest(area, pixels.data());
    else
        RenderBox(area, pixels.data());
    // Nearest sampling gives pixels with straight alpha, the box filter premultiplied ones, hence
    // the flag.
    Finish(area, pixels.data(), !fNearest, output);
    if (fDiffuse && output == Output::kOverCheckerboard)
        Diffuse(width, height, pixels.data());
    int32 shownWidth = band.shown.right - band.shown.left + 1;
    for (int32 y = band.shown.top; y <= band.shown.bottom; y++)
        sink(y, band.shown.left, shownWidth,
             pixels.data() + (size_t)(y - area.top) * width + (band.shown.left - area.left));
}

void ScaledBitmapPainter::RenderNearest(clipping_rect area, uint32* out) const
{
    int32 width = area.right - area.left + 1;
    const uint8* bits = BitmapInternals::Pixels(fBitmap);
    // The taps start at fColumns.first, not at the band's left edge. Each pixel here has exactly
    // one tap, so the start list alone says which columns to read.
    const int32* columns = fColumns.start.data() + (area.left - fColumns.first);
    for (int32 y = area.top; y <= area.bottom; y++) {
        int32 row = fRows.start[(size_t)(y - fRows.first)];
        const uint8* source = bits + (size_t)row * fBitmap->BytesPerRow();
        read_pixels_at(fBitmap->ColorSpace(), source, columns, width, out + (size_t)(y - area.top) * width);
    }
}

// A level row's pixels from column `first` on, premultiplied; the bitmap's own rows
// are read straight from it where they already are in that form.
const uint32* ScaledBitmapPainter::LevelRow(int32 row, int32 first, int32 count, uint32* scratch) const
{
    // The result points at column `first`, as filter_row() expects. Pyramid rows are reached under
    // the lock taken in UseReductions(); `scratch` is written only when the pixels must be
    // converted, and the result is then good until its next use.
    if (fLevel > 0)
        return fPyramid->Level(fLevel).Row(row) + first;
    if (fBitmap->ColorSpace() == B_RGB32) {
        const uint8* bits = BitmapInternals::Pixels(fBitmap) + (size_t)row * fBitmap->BytesPerRow();
        return (const uint32*)(const void*)bits + first;  // its alpha byte is never read
    }
    BitmapPyramid::ReadPremultiplied(fBitmap, row, first, count, scratch);
    return scratch;
}

// Separable: every level row under the band is filtered across into 16-bit sums,
// which are then filtered down. Gives premultiplied 0xAARRGGBB.
void ScaledBitmapPainter::RenderBox(clipping_rect area, uint32* out) const
{
    int32 width = area.right - area.left + 1;
    size_t firstColumn = (size_t)(area.left - fColumns.first), lastColumn = (size_t)(area.right - fColumns.first);
    size_t firstRow = (size_t)(area.top - fRows.first), lastRow = (size_t)(area.bottom - fRows.first);
    // Taps move forward along an axis, so the first and last pixel bound everything the band
    // reads.
    int32 sourceLeft = fColumns.start[firstColumn];
    int32 sourceRight = fColumns.start[lastColumn] + fColumns.count[lastColumn] - 1;
    int32 rowFrom = fRows.start[firstRow];
    int32 rowTo = fRows.start[lastRow] + fRows.count[lastRow] - 1;
    size_t across = (size_t)width * 4;
    // Each source row is filtered across once and kept, since neighbouring output rows can share a
    // source row when a footprint ends inside it.
    std::vector<uint16>& sums = scratch16(across * (size_t)(rowTo - rowFrom + 1));
    std::vector<uint32>& readRow = scratch32((size_t)(sourceRight - sourceLeft + 1), 1);
    const int32* start = fColumns.start.data() + firstColumn;
    const int32* count = fColumns.count.data() + firstColumn;
    const int32* offset = fColumns.offset.data() + firstColumn;
    for (int32 row = rowFrom; row <= rowTo; row++) {
        const uint32* source = LevelRow(row, sourceLeft, sourceRight - sourceLeft + 1, readRow.data());
        uint16* into = sums.data() + across * (size_t)(row - rowFrom);
        filter_row(source, sourceLeft, start, count, offset, fColumns.weights.data(), width, into);
    }
    std::vector<uint32>& accumulator = scratch32(across, 2);
    for (size_t y = firstRow; y <= lastRow; y++) {
        // The buffer still holds the sums of the last row or band, and add_weighted_rows() only
        // adds to it.
        std::fill(accumulator.begin(), accumulator.begin() + (ptrdiff_t)across, 0);
        const uint16* weights = fRows.weights.data() + fRows.offset[y];
        auto row = [&](int32 k) { return sums.data() + across * (size_t)(fRows.start[y] + k - rowFrom); };
        int32 k = 0;
        for (; k + 2 <= fRows.count[y]; k += 2)
            add_weighted_rows(row(k), row(k + 1), weights[k], weights[k + 1], across, accumulator.data());
        // An odd last row is passed twice, the second time with weight 0, so it adds nothing but
        // gives the pairwise code a valid pointer.
        if (k < fRows.count[y])
            add_weighted_rows(row(k), row(k), weights[k], 0, across, accumulator.data());
        pack_row(accumulator.data(), width, !fHasAlpha, out + (size_t)(y - firstRow) * width);
    }
}

void ScaledBitmapPainter::Finish(clipping_rect area, uint32* pixels, bool premultiplied, Output output) const
{
    if (!fHasAlpha)
        return;  // every pixel is opaque already
    int32 width = area.right - area.left + 1;
    for (int32 y = area.top; y <= area.bottom; y++) {
        uint32* row = pixels + (size_t)(y - area.top) * width;
        for (int32 x = 0; x < width; x++) {
            uint32 p = row[x], alpha = p >> 24;
            // At full alpha the straight and premultiplied forms are equal and nothing behind
            // shows, so the pixel is final for either output.
            if (alpha == 255)
                continue;
            if (output == Output::kStraight) {
                if (!premultiplied)
                    continue;
                // Undoes the premultiplication with rounding: 64 at alpha 128 becomes (64 * 255 +
                // 64) / 128 = 128. Alpha 0 gives 0 and avoids the division by zero, and the cap
                // catches colours that rounding left slightly above alpha.
                auto straight = [alpha](uint32 c) { return alpha ? std::min(255u, (c * 255 + alpha / 2) / alpha) : 0; };
                row[x] = (alpha << 24) | (straight((p >> 16) & 0xff) << 16) | (straight((p >> 8) & 0xff) << 8)
                         | straight(p & 0xff);
                continue;
            }
            // The pattern is counted from the destination's corner and not from the band's, so it
            // runs on unbroken across bands.
            uint32 checker = checkerboard_at(area.left + x - fCheckerLeft, y - fCheckerTop);
            if (!premultiplied)
                p = premultiply_argb(p);
            // The colour already carries its alpha, so only the checker is scaled: 64 at alpha 128
            // over 204 gives 64 + 102 = 166. The two parts are rounded separately, so the sum is
            // capped at 255.
            uint32 inverse = 255 - alpha, out = 0xff000000u;
            for (int shift = 0; shift <= 16; shift += 8) {
                uint32 c = ((p >> shift) & 0xff) + div255(((checker >> shift) & 0xff) * inverse);
                out |= std::min(c, 255u) << shift;
            }
            row[x] = out;
        }
    }
}

// Floyd-Steinberg to the system palette over one square.
void ScaledBitmapPainter::Diffuse(int32 width, int32 height, uint32* pixels)
{
    const color_map* colors = system_colors();
    // Two rows of errors with one spare pixel at each end, so passing errors left and right needs
    // no edge test: pixel x uses slot x + 1. They start at zero for each square, which makes
    // squares independent of each other and of the order they are drawn in.
    std::vector<int32> errors((size_t)(width + 2) * 3 * 2, 0);
    int32* current = errors.data();
    int32* next = errors.data() + (size_t)(width + 2) * 3;
    for (int32 y = 0; y < height; y++) {
        // After the swap this row still holds errors that have already been used.
        std::fill(next, next + (size_t)(width + 2) * 3, 0);
        uint32* row = pixels + (size_t)y * width;
        for (int32 x = 0; x < width; x++) {
            int32 want[3];
            for (int c = 0; c < 3; c++) {
                // Errors are stored times 16 and divided only here, so the shares of several
                // neighbours add up before any fraction is lost. The clamp limits the error passed
                // on when a colour near the end of the range is pushed past it.
                int32 value = (int32)((row[x] >> (16 - 8 * c)) & 0xff) + current[(size_t)(x + 1) * 3 + c] / 16;
                want[c] = std::clamp(value, 0, 255);
            }
            rgb_color got = colors->color_list[index_for_color((uint8)want[0], (uint8)want[1], (uint8)want[2])];
            int32 have[3] = {got.red, got.green, got.blue};
            for (int c = 0; c < 3; c++) {
                int32 error = want[c] - have[c];
                // The shares 7, 3, 5 and 1 make up the 16 divided out on reading: an error of 16
                // adds 7 to the right, and 3, 5 and 1 to the pixels below left, below and below
                // right. What falls past the square's edge is dropped.
                current[(size_t)(x + 2) * 3 + c] += error * 7;
                next[(size_t)x * 3 + c] += error * 3;
                next[(size_t)(x + 1) * 3 + c] += error * 5;
                next[(size_t)(x + 2) * 3 + c] += error;
            }
            row[x] = pack_argb(255, got.red, got.green, got.blue);
        }
        std::swap(current, next);
    }
}

}  // namespace kit
