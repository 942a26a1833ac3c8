/*
 * Keeps a bitmap's averaged reductions in step with its pixels, redoing only the 32-row bands that
 * were marked as changed. Writers mark bands through NoteRowsChanged under fStaleLock. A drawing
 * thread calls Prepare, which takes the list of marked bands, has BuildBand sum their rows into
 * the lower levels, and then remakes the levels above them from the highest exact one.
 * BitmapInternals reads the bitmap's private fields directly, so the pyramid's own reads do not
 * look like a caller taking the pixels to write them.
 */
#include "BitmapPyramid.h"

#include <algorithm>
#include <cstring>
#include <new>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "ColorConversion.h"
#include "ConversionWorkers.h"
#include "ScaledDrawing.h"

namespace kit {

namespace {

// Pixels of level `level` that block `index` covers along an axis of `size` pixels.
inline int32 block_extent(int32 index, int32 level, int32 size)
{
    // The last block stops at the edge: with size 10 and level 2, block 2 starts at 8 and covers
    // min(10, 12) - 8 = 2 pixels. The shifts are done in 64 bits because the block's end can pass
    // INT32_MAX.
    int64 start = (int64)index << level;
    return (int32)(std::min<int64>(size, start + ((int64)1 << level)) - start);
}

// Rounds up so that a partial last block gets its own pixel: 10 pixels at level 2 give (10 + 3) >>
// 2 = 3. This equals halving with rounding up `level` times, which is how CountLevelsFor counts.
inline int32 reduced_size(int32 size, int32 level)
{
    return (int32)(((int64)size + ((int64)1 << level) - 1) >> level);
}

// Per-thread buffers, so bands built in parallel never share one. They only grow and keep their
// old contents, so the caller must clear what it sums into. `which` is 0 or 1; BuildBand needs
// both at once, and asking again for the same one may move its memory.
std::vector<uint32>& scratch(size_t count, int which)
{
    thread_local std::vector<uint32> buffers[2];
    std::vector<uint32>& buffer = buffers[which];
    if (buffer.size() < count)
        buffer.resize(count);
    return buffer;
}

// Adds each pixel's channels into the sums of its pair (sums has four per pair).
void add_pairs(const uint32* pixels, int32 count, uint32* sums)
{
    int32 x = 0;
#ifdef __SSE2__
    // Four pixels make two pairs. Channels are widened to 16 bits, where two values add up to 510
    // at most, and then to 32 bits for the running sums. Stepping by four keeps x even, so the
    // scalar loop below resumes at the start of a pair.
    const __m128i zero = _mm_setzero_si128();
    for (; x + 4 <= count; x += 4) {
        __m128i four = _mm_loadu_si128((const __m128i*)(const void*)(pixels + x));
        __m128i first = _mm_unpacklo_epi8(four, zero), second = _mm_unpackhi_epi8(four, zero);
        __m128i pairs = _mm_unpacklo_epi64(_mm_add_epi16(first, _mm_srli_si128(first, 8)),
                                           _mm_add_epi16(second, _mm_srli_si128(second, 8)));
        __m128i* into = (__m128i*)(void*)(sums + (size_t)(x >> 1) * 4);
        _mm_storeu_si128(into, _mm_add_epi32(_mm_loadu_si128(into), _mm_unpacklo_epi16(pairs, zero)));
        _mm_storeu_si128(into + 1, _mm_add_epi32(_mm_loadu_si128(into + 1), _mm_unpackhi_epi16(pairs, zero)));
    }
#endif
    // Pixels 4 and 5 both go to pair 2, at sums + 8. With an odd count the last pixel is alone in
    // its pair, and StoreMeans later divides by the pixels really covered.
    for (; x < count; x++) {
        uint32 p = pixels[x];
        uint32* pair = sums + (size_t)(x >> 1) * 4;
        pair[0] += p & 0xff;
        pair[1] += (p >> 8) & 0xff;
        pair[2] += (p >> 16) & 0xff;
        pair[3] += p >> 24;
    }
}

}  // namespace

// #pragma mark - BitmapInternals

const uint8* BitmapInternals::Pixels(const BBitmap* bitmap)
{
    // Going through Bits() here would raise the handed-out flag again, and each Prepare would then
    // rebuild every band until the bitmap's rows are reported.
    return bitmap->fInitStatus == B_OK ? (const uint8*)bitmap->fBits : nullptr;
}

BitmapPyramid* BitmapInternals::Pyramid(const BBitmap* bitmap)
{
    return bitmap->fPyramid.load();
}

BitmapPyramid* BitmapInternals::MakePyramid(const BBitmap* bitmap)
{
    // Two threads may both find no pyramid and make one. The exchange lets one win; on failure it
    // loads the winner into `pyramid`, and the loser deletes its own. Losing costs little, since
    // the constructor allocates no levels.
    BitmapPyramid* pyramid = bitmap->fPyramid.load();
    if (pyramid != nullptr)
        return pyramid;
    BitmapPyramid* made = new (std::nothrow) BitmapPyramid(bitmap);
    if (made == nullptr)
        return nullptr;
    if (!bitmap->fPyramid.compare_exchange_strong(pyramid, made)) {
        delete made;
        return pyramid;
    }
    return made;
}

// fWriteState: 0 untouched since last asked, 1 handed out by Bits(), 2 its rows are
// reported (for good).
bool BitmapInternals::TakeBitsHandedOut(const BBitmap* bitmap)
{
    // Succeeds only in state 1 and resets it to 0, so one handing out is seen once. State 2 never
    // matches, which is why it holds for good.
    uint8 handedOut = 1;
    return bitmap->fWriteState.compare_exchange_strong(handedOut, 0);
}

void BitmapInternals::MarkRowsReported(const BBitmap* bitmap)
{
    bitmap->fWriteState.store(2);
}

// #pragma mark - BitmapPyramid

BitmapPyramid::BitmapPyramid(const BBitmap* bitmap)
    : fBitmap(bitmap),
      fWidth(bitmap->Bounds().IntegerWidth() + 1),
      fHeight(bitmap->Bounds().IntegerHeight() + 1),
      fCountLevels(CountLevelsFor(fWidth, fHeight)),
      fBytes(0),
      fAllocated(false),
      fAnyStale(true)
{
}

int32 BitmapPyramid::CountLevelsFor(int32 width, int32 height)
{
    // Both sides halve, rounding up, until both are 1; a side already at 1 stays there. A 5 x 3
    // bitmap goes 3 x 2, 2 x 1, 1 x 1, which makes 4 levels with the bitmap itself.
    int32 levels = 1;
    while (width > 1 || height > 1) {
        width = (width + 1) / 2;
        height = (height + 1) / 2;
        levels++;
    }
    return levels;
}

void BitmapPyramid::ReadPremultiplied(const BBitmap* bitmap, int32 y, int32 x, int32 count, uint32* out)
{
    // There is no null check here: the bitmap must have initialised successfully, which Prepare
    // tests before any band is built.
    const uint8* row = BitmapInternals::Pixels(bitmap) + (size_t)y * bitmap->BytesPerRow();
    color_space space = bitmap->ColorSpace();
    if (space == B_RGB32) {
        const uint32* pixels = (const uint32*)(const void*)row + x;
        for (int32 i = 0; i < count; i++)
            out[i] = pixels[i] | 0xff000000u;
        return;
    }
    // read_pixels gives straight alpha. Averaging needs premultiplied values, or the colour of
    // transparent pixels would bleed into the mean.
    read_pixels(space, row, x, count, out);
    if (space_has_alpha(space))
        for (int32 i = 0; i < count; i++)
            out[i] = premultiply_argb(out[i]);
}

bool BitmapPyramid::Allocate()
{
    // Entry 0 stays empty so that a level number indexes the vector directly.
    fLevels.resize((size_t)fCountLevels);
    size_t bytes = 0;
    for (int32 level = 1; level < fCountLevels; level++) {
        PyramidLevel& l = fLevels[(size_t)level];
        l.width = reduced_size(fWidth, level);
        l.height = reduced_size(fHeight, level);
        size_t count = (size_t)l.width * l.height;
        // The memory is not cleared, so a row means nothing until its band has been built. When
        // one level fails, all are released and fAllocated stays false, so a later Prepare tries
        // again.
        l.pixels.reset(new (std::nothrow) uint32[count]);
        if (!l.pixels) {
            fLevels.clear();
            return false;
        }
        bytes += count * 4;
    }
    fBytes = bytes;
    fAllocated = true;
    return true;
}

bool BitmapPyramid::Prepare(bool allCores)
{
    if (BitmapInternals::Pixels(fBitmap) == nullptr)
        return false;
    if (!fAllocated && !Allocate())
        return false;
    // Rounded up, so 70 rows give (70 + 31) >> 5 = 3 bands, the last one of 6 rows.
    int32 bands = (fHeight + (1 << kExactLevels) - 1) >> kExactLevels;
    std::vector<int32> stale;
    {
        // The lock covers only the taking of the list, so writers are not held up while bands are
        // built. Marks are cleared before the work: rows reported during the rebuild stay marked
        // for the next Prepare.
        std::lock_guard<std::mutex> lock(fStaleLock);
        if (BitmapInternals::TakeBitsHandedOut(fBitmap))
            fAnyStale = true, fStaleBands.assign((size_t)bands, 1);
        if (!fAnyStale)
            return true;
        if (fStaleBands.size() != (size_t)bands)
            fStaleBands.assign((size_t)bands, 1);
        for (int32 band = 0; band < bands; band++)
            if (fStaleBands[(size_t)band])
                stale.push_back(band);
        fStaleBands.assign((size_t)bands, 0);
        fAnyStale = false;
    }
    // Bands can be built in any order or at once: 32 rows are a whole number of blocks at every
    // exact level, so no two bands write the same output row.
    auto work = [&](int part) { BuildBand(stale[(size_t)part]); };
    if (allCores)
        ConversionWorkers::Shared().Run((int)stale.size(), work);
    else
        for (size_t i = 0; i < stale.size(); i++)
            work((int)i);
    // Reads the top exact level across the full height, so it has to follow the bands.
    BuildUpperLevels();
    return true;
}

void BitmapPyramid::NoteRowsChanged(int32 first, int32 last)
{
    // Callers may pass rows outside the bitmap. A range wholly above or below it ends up with
    // first > last and marks nothing.
    first = std::max(first, 0);
    last = std::min(last, fHeight - 1);
    std::lock_guard<std::mutex> lock(fStaleLock);
    if (first > last)
        return;
    int32 bands = (fHeight + (1 << kExactLevels) - 1) >> kExactLevels;
    if (fStaleBands.size() != (size_t)bands)
        fStaleBands.assign((size_t)bands, 0);
    // Rows 30 to 40 touch bands 0 and 1, so both are redone in full.
    for (int32 band = first >> kExactLevels; band <= last >> kExactLevels; band++)
        fStaleBands[(size_t)band] = 1;
    fAnyStale = true;
}

void BitmapPyramid::NoteAllChanged()
{
    NoteRowsChanged(0, fHeight - 1);
}

// Levels 1 to kExactLevels over one band of the bitmap's rows: each row's values
// are summed into its level-1 blocks; a finished block row is stored and its sums
// carried into the level above, so every stored mean is rounded once from exact sums.
void BitmapPyramid::BuildBand(int32 band)
{
    int32 top = band << kExactLevels;
    int32 bottom = std::min(fHeight, top + (1 << kExactLevels)) - 1;
    // A small bitmap has fewer levels than kExactLevels, and a 1 x 1 bitmap has none to build.
    int32 exactLevels = std::min(kExactLevels, fCountLevels - 1);
    if (exactLevels < 1)
        return;
    std::vector<uint32>& row = scratch((size_t)fWidth, 0);
    size_t sumsLength = 0;
    // Start of each level's sums within one shared buffer, four per block. A 10 x 10 bitmap has
    // level widths 5, 3, 2 and 1, so they start at 0, 20, 32 and 40.
    std::vector<size_t> sumsAt((size_t)exactLevels + 2, 0);
    for (int32 level = 1; level <= exactLevels; level++) {
        sumsAt[(size_t)level] = sumsLength;
        sumsLength += (size_t)fLevels[(size_t)level].width * 4;
    }
    std::vector<uint32>& sums = scratch(sumsLength, 1);
    std::fill(sums.begin(), sums.begin() + (ptrdiff_t)sumsLength, 0);
    const uint8* bits = BitmapInternals::Pixels(fBitmap);
    for (int32 y = top; y <= bottom; y++) {
        // B_RGB32 rows are summed as they are: their unused byte's sums are never read.
        const uint32* pixels = row.data();
        if (fBitmap->ColorSpace() == B_RGB32)
            pixels = (const uint32*)(const void*)(bits + (size_t)y * fBitmap->BytesPerRow());
        else
            ReadPremultiplied(fBitmap, y, 0, fWidth, row.data());
        add_pairs(pixels, fWidth, sums.data() + sumsAt[1]);
        for (int32 level = 1; level <= exactLevels; level++) {
            // A block row ends at a multiple of its height or at the bitmap's last row. After y =
            // 3, levels 1 and 2 are done and level 3 is not; no higher level can be done once one
            // is not, hence the break.
            bool rowDone = ((y + 1) & ((1 << level) - 1)) == 0 || y == fHeight - 1;
            if (!rowDone)
                break;
            uint32* levelSums = sums.data() + sumsAt[(size_t)level];
            int32 width = fLevels[(size_t)level].width;
            StoreMeans(level, y >> level, levelSums);
            if (level < exactLevels) {
                uint32* above = sums.data() + sumsAt[(size_t)level + 1];
                for (int32 x = 0; x < width; x++)
                    for (int c = 0; c < 4; c++)
                        above[(size_t)(x >> 1) * 4 + c] += levelSums[(size_t)x * 4 + c];
            }
            // Cleared only after the sums were stored and carried up, ready for the level's next
            // block row.
            std::fill(levelSums, levelSums + (size_t)width * 4, 0);
        }
    }
}

void BitmapPyramid::StoreMeans(int32 level, int32 row, const uint32* sums)
{
    PyramidLevel& l = fLevels[(size_t)level];
    uint32* out = l.Row(row);
    int32 rows = block_extent(row, level, fHeight);
    // Whole blocks divide by a power of two; only the edge ones need a division.
    int32 whole = rows == (1 << level) ? fWidth >> level : 0;
    // A whole block has 4^level pixels, so the shift is twice the level, and adding half rounds to
    // nearest: at level 1 a sum of 10 gives (10 + 2) >> 2 = 3. A mean never exceeds 255, so no
    // channel spills into the next.
    int32 shift = 2 * level;
    uint32 half = 1u << (shift - 1);
    for (int32 x = 0; x < whole; x++) {
        const uint32* s = sums + (size_t)x * 4;
        out[x] = ((s[0] + half) >> shift) | (((s[1] + half) >> shift) << 8) | (((s[2] + half) >> shift) << 16)
                 | (((s[3] + half) >> shift) << 24);
    }
    for (int32 x = whole; x < l.width; x++) {
        // In a bitmap 10 wide, block 2 of level 2 has 2 columns; with 4 rows its sums are divided
        // by 8.
        uint32 count = (uint32)(rows * block_extent(x, level, fWidth));
        const uint32* s = sums + (size_t)x * 4;
        uint32 value = 0;
        for (int c = 0; c < 4; c++)
            value |= ((s[c] + count / 2) / count) << (8 * c);
        out[x] = value;
    }
}

// Levels above the exact ones are small (1/4096 of the bitmap and less): each is
// made whole from the one below, its blocks weighted by the pixels they cover.
void BitmapPyramid::BuildUpperLevels()
{
    // Levels must go upwards, as each reads the one just below it.
    for (int32 level = kExactLevels + 1; level < fCountLevels; level++)
        for (int32 row = 0; row < fLevels[(size_t)level].height; row++)
            BuildUpperRow(level, row);
}

void BitmapPyramid::BuildUpperRow(int32 level, int32 row)
{
    const PyramidLevel& below = fLevels[(size_t)level - 1];
    PyramidLevel& l = fLevels[(size_t)level];
    uint32* out = l.Row(row);
    for (int32 x = 0; x < l.width; x++) {
        // 64 bits, because 255 summed over more than about 16.8 million pixels no longer fits in
        // 32.
        uint64 sums[4] = {0, 0, 0, 0};
        uint64 count = 0;
        for (int32 dy = 0; dy < 2; dy++) {
            // An odd height or width below leaves the last block with one child in that direction.
            // The first child always exists, so count is never 0.
            int32 y = 2 * row + dy;
            if (y >= below.height)
                continue;
            int32 rows = block_extent(y, level - 1, fHeight);
            for (int32 dx = 0; dx < 2; dx++) {
                int32 bx = 2 * x + dx;
                if (bx >= below.width)
                    continue;
                // In a bitmap 100 wide, level-5 blocks 2 and 3 cover 32 and 4 columns. Weighting
                // them 8 to 1 keeps the narrow edge block from counting as much as the full one.
                uint64 weight = (uint64)rows * block_extent(bx, level - 1, fWidth);
                uint32 p = below.Row(y)[bx];
                for (int c = 0; c < 4; c++)
                    sums[c] += weight * ((p >> (8 * c)) & 0xff);
                count += weight;
            }
        }
        uint32 value = 0;
        for (int c = 0; c < 4; c++)
            value |= (uint32)((sums[c] + count / 2) / count) << (8 * c);
        out[x] = value;
    }
}

// #pragma mark - the extension's functions

void NoteBitmapRowsChanged(const BBitmap* bitmap, int32 firstRow, int32 lastRow)
{
    if (bitmap == nullptr)
        return;
    // Done even when there is no pyramid yet, so that later calls of Bits() stop counting as
    // writes.
    BitmapInternals::MarkRowsReported(bitmap);
    BitmapPyramid* pyramid = BitmapInternals::Pyramid(bitmap);
    if (pyramid == nullptr)
        return;
    // Rows arrive in the bitmap's own coordinates. With top at 10, rows 5 to 12 become -1 to 2,
    // and NoteRowsChanged cuts that to 0 to 2. The 64-bit difference is clamped before it is
    // narrowed, so extreme rows cannot wrap.
    int64 top = (int64)bitmap->Bounds().top;
    auto row = [top](int32 r) { return (int32)std::clamp<int64>(r - top, -1, INT32_MAX); };
    pyramid->NoteRowsChanged(row(firstRow), row(lastRow));
}

// Gives 0 for a null bitmap, one without a pyramid, or one whose levels are not allocated yet.
size_t ScaledDrawingMemory(const BBitmap* bitmap)
{
    BitmapPyramid* pyramid = bitmap ? BitmapInternals::Pyramid(bitmap) : nullptr;
    return pyramid ? pyramid->Bytes() : 0;
}

}  // namespace kit
