/*
 * Decodes the primary picture of a HEIF stream and writes it out as BGRA rows. Decode runs the
 * steps in a fixed order: HEIFInspector checks the file's structure, Open gives libheif the stream
 * through four static hooks, the size limits are applied, the colour profile is made, and then
 * libheif decodes and WriteRows sends the result. The hooks get the decoder back through userdata
 * and share its fReader and fLength, so the object must stay alive and in place while the context
 * exists. libheif's context and handle belong to the decoder and are freed in its destructor.
 */
#include "HEIFDecoder.h"

#include <algorithm>
#include <thread>

#include "ConversionWorkers.h"
#include "DataIO.h"
#include "HEIFInspector.h"
#include "RowConversion.h"

using namespace translators;

namespace {

// Rows turned from libheif's RGB into BGRA and written at a time.
const uint32 kBandRows = 64;
// Beside the bitmap, libheif holds the decoded planes and its RGB picture.
const uint64 kDecodingBytesPerPixel = 3 + 4;

// Anything not named here counts as bad data, since most other libheif errors while reading come
// from the file's content.
status_t status_for(const heif_error& error)
{
    switch (error.code) {
        case heif_error_Ok:
            return B_OK;
        case heif_error_Memory_allocation_error:
            return B_NO_MEMORY;
        case heif_error_Unsupported_feature:
        case heif_error_Unsupported_filetype:
            return B_NOT_SUPPORTED;
        default:
            return B_ILLEGAL_DATA;
    }
}

}  // namespace

HEIFDecoder::HEIFDecoder(BPositionIO* source, BPositionIO* destination, const BMessage* ioExtension,
                         const PictureLimits& limits, const PictureReadSettings& settings)
    : fReader(source),
      fWriter(destination, ioExtension),
      fLimits(limits),
      fSettings(settings),
      fLength(0),
      fContext(nullptr),
      fHandle(nullptr),
      fHasAlpha(false)
{
}

HEIFDecoder::~HEIFDecoder()
{
    // Both pointers start null and are filled in by Open, so this works however far Open got. The
    // handle goes before the context it came from.
    if (fHandle != nullptr)
        heif_image_handle_release(fHandle);
    if (fContext != nullptr)
        heif_context_free(fContext);
}

int64_t HEIFDecoder::GetPosition(void* userdata)
{
    return (int64_t)((HEIFDecoder*)userdata)->fReader.Offset();
}

int HEIFDecoder::Read(void* data, size_t size, void* userdata)
{
    // libheif's hooks report 0 for success and anything else for failure, so a short read becomes
    // -1 rather than a count.
    return ((HEIFDecoder*)userdata)->fReader.ReadExactly(data, size) == B_OK ? 0 : -1;
}

int HEIFDecoder::Seek(int64_t position, void* userdata)
{
    HEIFDecoder* decoder = (HEIFDecoder*)userdata;
    // A position equal to fLength is accepted, as seeking to the very end is legal; one byte
    // further is refused.
    if (position < 0 || (uint64)position > decoder->fLength)
        return -1;
    return decoder->fReader.SeekTo((uint64)position) == B_OK ? 0 : -1;
}

heif_reader_grow_status HEIFDecoder::WaitForFileSize(int64_t targetSize, void* userdata)
{
    // The stream has its full length from the start, so there is nothing to wait for: a target
    // within fLength is reached, any other lies beyond the end.
    HEIFDecoder* decoder = (HEIFDecoder*)userdata;
    return targetSize >= 0 && (uint64)targetSize <= decoder->fLength ? heif_reader_grow_status_size_reached
                                                                     : heif_reader_grow_status_size_beyond_eof;
}

status_t HEIFDecoder::Open()
{
    // Seek and WaitForFileSize compare against fLength, so it must be known before libheif calls
    // them.
    status_t status = fReader.GetLength(&fLength);
    if (status != B_OK)
        return status;
    fContext = heif_context_alloc();
    if (fContext == nullptr)
        return B_NO_MEMORY;
    // libheif decodes each tile of a grid on a thread of its own, up to this many at a
    // time; with one processor (or an unknown number) the calling thread decodes them.
    unsigned processors = std::thread::hardware_concurrency();
    heif_context_set_max_decoding_threads(fContext, processors > 1 ? (int)processors : 0);

    // Static, so that the table outlives this call: libheif goes on reading through it when the
    // picture is decoded later.
    static const heif_reader reader = {1, GetPosition, Read, Seek, WaitForFileSize};
    status = status_for(heif_context_read_from_reader(fContext, &reader, this, nullptr));
    if (status != B_OK)
        return status;
    return status_for(heif_context_get_primary_image_handle(fContext, &fHandle));
}

void HEIFDecoder::MakeColorProfile()
{
    if (!fSettings.convertProfiles)
        return;
    heif_color_profile_type type = heif_image_handle_get_color_profile_type(fHandle);
    // An ICC profile takes precedence. When one is present but empty, too long or unreadable, the
    // method still returns without trying the code points, and fProfile stays null, which leaves
    // the colours unconverted.
    if (type == heif_color_profile_type_prof || type == heif_color_profile_type_rICC) {
        size_t size = heif_image_handle_get_raw_color_profile_size(fHandle);
        if (size == 0 || size > kMaxProfileBytes)
            return;
        std::vector<uint8> icc(size);
        if (heif_image_handle_get_raw_color_profile(fHandle, icc.data()).code == heif_error_Ok)
            fProfile = ColorProfile::FromICC(icc.data(), icc.size());
        return;
    }
    // libheif allocates this structure for the caller, so it is freed here once its two code
    // points are copied out.
    heif_color_profile_nclx* nclx = nullptr;
    if (heif_image_handle_get_nclx_color_profile(fHandle, &nclx).code != heif_error_Ok || nclx == nullptr)
        return;
    fProfile = ColorProfile::FromCodePoints((uint16)nclx->color_primaries, (uint16)nclx->transfer_characteristics);
    heif_nclx_color_profile_free(nclx);
}

status_t HEIFDecoder::WriteRows(const heif_image* image)
{
    int stride = 0;
    const uint8* plane = heif_image_get_plane_readonly(image, heif_channel_interleaved, &stride);
    int width = heif_image_get_width(image, heif_channel_interleaved);
    int height = heif_image_get_height(image, heif_channel_interleaved);
    int channels = fHasAlpha ? 4 : 3;
    // The loop below steps through the plane by 3 or 4 bytes a pixel, so the plane must have just
    // 24 or 32 bits a pixel; any other layout would be read out of step.
    if (plane == nullptr || width <= 0 || height <= 0
        || heif_image_get_bits_per_pixel(image, heif_channel_interleaved) != channels * 8)
        return B_ILLEGAL_DATA;
    // The sides of the picture decoded: libheif's own files can give the turned
    // sides in the size box, so it is the picture that counts.
    status_t status = fWriter.Prepare((uint32)width, (uint32)height, fHasAlpha, fLimits);
    if (status == B_OK)
        status = fWriter.Begin();
    if (status != B_OK)
        return status;
    bool premultiplied = fHasAlpha && heif_image_is_premultiplied_alpha((heif_image*)image);
    // One band buffer serves the whole picture: for a width of 4000 it takes 4000 * 4 * 64 =
    // 1,024,000 bytes.
    std::vector<uint8> band((size_t)width * 4 * kBandRows);
    ConversionWorkers& workers = ConversionWorkers::Shared();
    for (uint32 top = 0; top < (uint32)height; top += kBandRows) {
        // The last band may be shorter: a height of 150 gives bands of 64, 64 and 22 rows.
        uint32 rows = std::min(kBandRows, (uint32)height - top);
        // The band's rows shared among the worker threads.
        int parts = (int)std::min<uint32>((uint32)workers.Parallelism(), rows);
        workers.Run(parts, [&](int part) {
            // Integer division gives neighbouring parts the same boundary, so no row is missed or
            // done twice. With 22 rows in 4 parts they are 0-4, 5-10, 11-15 and 16-21.
            for (uint32 row = rows * part / parts; row < rows * (part + 1) / parts; row++) {
                const uint8* in = plane + (size_t)(top + row) * stride;
                uint8* out = band.data() + (size_t)row * width * 4;
                for (int x = 0; x < width; x++, in += channels, out += 4) {
                    out[0] = in[2];
                    out[1] = in[1];
                    out[2] = in[0];
                    out[3] = fHasAlpha ? in[3] : 255;
                    if (premultiplied)
                        unpremultiply_bgra(out);
                }
            }
        });
        // The profile is applied to the finished band, after alpha has been divided out, because a
        // colour curve applied to premultiplied values would give wrong colours. It relies on Run
        // having completed every part.
        if (fProfile != nullptr)
            fProfile->ConvertRows(band.data(), (uint32)width, rows, (size_t)width * 4);
        status = fWriter.WriteRows(top, rows, band.data(), (size_t)width * 4, RowLayout::kBGRA);
        if (status != B_OK)
            return status;
    }
    return B_OK;
}

status_t HEIFDecoder::Decode()
{
    // The inspector reads the box structure itself, before libheif sees the file, so oversized or
    // broken pictures are refused before libheif parses them.
    HEIFInspector inspector(fReader.Source(), fLimits);
    status_t status = inspector.Check();
    if (status == B_OK)
        status = Open();
    if (status != B_OK)
        return status;
    int width = heif_image_handle_get_width(fHandle);
    int height = heif_image_handle_get_height(fHandle);
    if (width <= 0 || height <= 0)
        return B_ILLEGAL_DATA;
    fHasAlpha = heif_image_handle_has_alpha_channel(fHandle) != 0;
    // Turned or not, the picture has this many pixels; the limits hold before libheif
    // allocates anything.
    status = check_picture_size((uint32)width, (uint32)height, fHasAlpha ? B_RGBA32 : B_RGB32, fLimits);
    uint64 decodingBytes;
    // The multiplication is checked for overflow before the limit is applied. A picture of 4000 x
    // 3000 needs 12,000,000 * 7 = 84,000,000 bytes beside the bitmap.
    if (status == B_OK && !multiply_fits((uint64)width * (uint64)height, kDecodingBytesPerPixel, &decodingBytes))
        status = B_NO_MEMORY;
    if (status == B_OK)
        status = check_buffer_size(decodingBytes, fLimits);
    if (status != B_OK)
        return status;
    // WriteRows looks at fProfile for each band, so the profile must be made before then.
    MakeColorProfile();

    heif_decoding_options* options = heif_decoding_options_alloc();
    if (options == nullptr)
        return B_NO_MEMORY;
    options->ignore_transformations = fSettings.applyOrientation ? 0 : 1;
    options->convert_hdr_to_8bit = 1;
    heif_image* image = nullptr;
    // The chroma asked for must agree with fHasAlpha, as WriteRows derives its bytes per pixel
    // from that flag.
    status =
        status_for(heif_decode_image(fHandle, &image, heif_colorspace_RGB,
                                     fHasAlpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, options));
    heif_decoding_options_free(options);
    if (status == B_OK)
        status = WriteRows(image);
    // The image is released whether or not the rows could be written; it is still null if decoding
    // gave none.
    if (image != nullptr)
        heif_image_release(image);
    return status;
}
