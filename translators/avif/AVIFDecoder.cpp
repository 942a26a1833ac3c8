#include "AVIFDecoder.h"

#include <algorithm>
#include <cstring>
#include <thread>

#include "DataIO.h"

using namespace translators;

namespace {

// Rows converted from YUV at a time, and the rows of context around each band that
// chroma upsampling looks at (kept even for 4:2:0 pictures).
const uint32 kBandRows = 64;
const uint32 kContextRows = 8;
// Box headers and properties are small; one read of an item never passes this.
const uint64 kMaxReadBytes = 512ull << 20;

status_t status_for(avifResult result)
{
    switch (result) {
        case AVIF_RESULT_OK:
            return B_OK;
        case AVIF_RESULT_OUT_OF_MEMORY:
            return B_NO_MEMORY;
        case AVIF_RESULT_NO_CODEC_AVAILABLE:
            return B_NOT_SUPPORTED;
        case AVIF_RESULT_IO_ERROR:
            return B_IO_ERROR;
        default:
            return B_ILLEGAL_DATA;
    }
}

}  // namespace

AVIFDecoder::AVIFDecoder(BPositionIO* source, BPositionIO* destination, const BMessage* ioExtension,
                         const PictureLimits& limits, const PictureReadSettings& settings)
    : fReader(source),
      fWriter(destination, ioExtension),
      fLimits(limits),
      fSettings(settings),
      fDecoder(nullptr),
      fLength(0)
{
    memset(&fIO, 0, sizeof(fIO));
}

AVIFDecoder::~AVIFDecoder()
{
    if (fDecoder != nullptr)
        avifDecoderDestroy(fDecoder);
}

avifResult AVIFDecoder::Read(avifIO* io, uint32_t readFlags, uint64_t offset, size_t size, avifROData* out)
{
    AVIFDecoder* decoder = (AVIFDecoder*)io->data;
    if (readFlags != 0 || offset > decoder->fLength)
        return AVIF_RESULT_IO_ERROR;
    // As libavif's own readers do: a read past the end gives what there is.
    uint64 available = decoder->fLength - offset;
    uint64 wanted = std::min<uint64>(size, available);
    if (wanted > kMaxReadBytes || check_buffer_size(wanted, decoder->fLimits) != B_OK)
        return AVIF_RESULT_OUT_OF_MEMORY;
    try {
        decoder->fReadBuffer.resize((size_t)wanted);
    } catch (const std::bad_alloc&) {
        return AVIF_RESULT_OUT_OF_MEMORY;
    }
    ssize_t got = decoder->fReader.ReadAt(offset, decoder->fReadBuffer.data(), (size_t)wanted);
    if (got < 0)
        return AVIF_RESULT_IO_ERROR;
    out->data = decoder->fReadBuffer.data();
    out->size = (size_t)got;
    return AVIF_RESULT_OK;
}

void AVIFDecoder::DestroyIO(avifIO*)
{
    // The hooks belong to the decoder object.
}

status_t AVIFDecoder::Parse()
{
    status_t status = fReader.GetLength(&fLength);
    if (status != B_OK)
        return status;
    fDecoder = avifDecoderCreate();
    if (fDecoder == nullptr)
        return B_NO_MEMORY;
    fDecoder->maxThreads = (int)std::max(1u, std::thread::hardware_concurrency());
    // Sizes are held against the limits here once parsed, for a clear refusal (libavif
    // reads no picture beyond its own ceiling at all); the AV1 decoder is then held to
    // the parsed size (see Decode).
    fDecoder->imageSizeLimit = AVIF_DEFAULT_IMAGE_SIZE_LIMIT;
    fDecoder->ignoreExif = AVIF_TRUE;
    fDecoder->ignoreXMP = AVIF_TRUE;

    fIO.destroy = DestroyIO;
    fIO.read = Read;
    fIO.sizeHint = fLength;
    fIO.persistent = AVIF_FALSE;
    fIO.data = this;
    avifDecoderSetIO(fDecoder, &fIO);
    return status_for(avifDecoderParse(fDecoder));
}

// The decoded planes, beside the bitmap, must fit the limits too.
status_t AVIFDecoder::CheckMemory() const
{
    const avifImage* image = fDecoder->image;
    uint64 sampleBytes = image->depth > 8 ? 2 : 1;
    uint64 planes = image->yuvFormat == AVIF_PIXEL_FORMAT_YUV400 ? 1 : 3;
    if (fDecoder->alphaPresent)
        planes++;
    uint64 bytes;
    if (!multiply_fits((uint64)image->width * image->height, sampleBytes * planes, &bytes))
        return B_NO_MEMORY;
    return check_buffer_size(bytes, fLimits);
}

int AVIFDecoder::Orientation() const
{
    const avifImage* image = fDecoder->image;
    if (!fSettings.applyOrientation)
        return 1;
    int turns = (image->transformFlags & AVIF_TRANSFORM_IROT) ? image->irot.angle & 3 : 0;
    int mirror = (image->transformFlags & AVIF_TRANSFORM_IMIR) ? (image->imir.mode & 1) : -1;
    return orientation_of_rotation(turns, mirror);
}

void AVIFDecoder::MakeColorProfile()
{
    const avifImage* image = fDecoder->image;
    if (!fSettings.convertProfiles)
        return;
    if (image->icc.size > 0)
        fProfile = ColorProfile::FromICC(image->icc.data, image->icc.size);
    else
        fProfile = ColorProfile::FromCodePoints(image->colorPrimaries, image->transferCharacteristics);
}

// Converts rows top .. top + rows - 1 from a view of the picture that reaches a few
// rows beyond them, so their chroma comes out as it would over the whole picture.
status_t AVIFDecoder::WriteBand(uint32 top, uint32 rows)
{
    const avifImage* image = fDecoder->image;
    uint32 viewTop = top > kContextRows ? top - kContextRows : 0;
    uint32 viewBottom = std::min(image->height, top + rows + kContextRows);
    avifCropRect rect = {0, viewTop, image->width, viewBottom - viewTop};
    avifImage* view = avifImageCreateEmpty();
    if (view == nullptr)
        return B_NO_MEMORY;
    avifResult result = avifImageSetViewRect(view, image, &rect);

    avifRGBImage rgb;
    avifRGBImageSetDefaults(&rgb, view);
    rgb.format = AVIF_RGB_FORMAT_BGRA;
    rgb.depth = 8;
    rgb.rowBytes = image->width * 4;
    rgb.pixels = fBand.data();
    if (result == AVIF_RESULT_OK)
        result = avifImageYUVToRGB(view, &rgb);
    avifImageDestroy(view);
    if (result != AVIF_RESULT_OK)
        return status_for(result);

    uint8* first = fBand.data() + (size_t)(top - viewTop) * rgb.rowBytes;
    if (fProfile != nullptr)
        fProfile->ConvertRows(first, image->width, rows, rgb.rowBytes);
    return fOriented->WriteRows(top, rows, first, rgb.rowBytes);
}

status_t AVIFDecoder::Decode()
{
    status_t status = Parse();
    if (status != B_OK)
        return status;
    const avifImage* image = fDecoder->image;
    fOriented.reset(new OrientedRowWriter(&fWriter, Orientation()));
    status = fOriented->Prepare(image->width, image->height, fDecoder->alphaPresent, fLimits);
    if (status == B_OK)
        status = CheckMemory();
    if (status != B_OK)
        return status;
    uint64 bandBytes = (uint64)image->width * 4 * (kBandRows + 2 * kContextRows);
    fBand.resize((size_t)bandBytes);
    MakeColorProfile();

    status = fOriented->Begin();
    if (status != B_OK)
        return status;
    // No frame the AV1 data claims may be larger than the picture.
    fDecoder->imageSizeLimit = image->width * image->height;
    status = status_for(avifDecoderNextImage(fDecoder));
    if (status != B_OK)
        return status;
    image = fDecoder->image;
    if (image->width * 4 * (kBandRows + 2 * kContextRows) > fBand.size() || image->width == 0
        || image->height != (orientation_turns_quarter(fOriented->Orientation()) ? fWriter.Width() : fWriter.Height()))
        return B_ILLEGAL_DATA;
    for (uint32 top = 0; status == B_OK && top < image->height; top += kBandRows)
        status = WriteBand(top, std::min(kBandRows, image->height - top));
    status_t finished = fOriented->Finish();
    return status != B_OK ? status : finished;
}
