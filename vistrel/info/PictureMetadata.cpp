/*
 * Reads a picture's descriptive metadata and turns it into short display strings. Read prepares
 * exiv2 once, then looks at the first bytes: a JPEG XL file has its boxes extracted by
 * JxlMetadataBoxes and their contents parsed by exiv2, while other files are opened by exiv2
 * directly. Both ways end in Describe, which fills the text fields through Tags, a view that looks
 * in EXIF before XMP. An exception on either way gives an empty result.
 */
#include "PictureMetadata.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

// exiv2 0.27 hands its images out in std::auto_ptr.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

#include "JxlMetadataBoxes.h"

namespace {

// exiv2's XMP toolkit must be set up once, with a lock, before threads parse XMP.
void PrepareExiv2()
{
    static std::once_flag once;
    // Threads arriving during the first call wait here until it has finished. The mutex is static
    // because exiv2 keeps its address for as long as the program parses XMP.
    std::call_once(once, [] {
        static std::mutex xmpLock;
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        // exiv2 takes a plain function pointer, so the lambda can capture nothing and gets the
        // mutex through data.
        Exiv2::XmpParser::initialize(
            [](void* data, bool lock) {
                std::mutex* mutex = static_cast<std::mutex*>(data);
                if (lock)
                    mutex->lock();
                else
                    mutex->unlock();
            },
            &xmpLock);
    });
}

std::string Printed(const char* format, double value)
{
    char text[64];
    // Output beyond 63 characters is cut, so a huge value cannot overrun the buffer.
    snprintf(text, sizeof(text), format, value);
    return text;
}

// Trailing spaces and NULs pad many cameras' text tags.
std::string Trimmed(std::string text)
{
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0'))
        text.pop_back();
    size_t start = text.find_first_not_of(' ');
    return start == std::string::npos ? std::string() : text.substr(start);
}

// The metadata of one file, EXIF first, then XMP.
class Tags {
public:
    // Only references are kept, so the three containers must outlive the Tags made from them.
    Tags(const Exiv2::ExifData& exif, const Exiv2::XmpData& xmp, const Exiv2::IptcData& iptc)
        : fExif(exif), fXmp(xmp), fIptc(iptc)
    {
    }

    // A null key skips that source, and an entry without values counts as missing, so an empty
    // EXIF tag still lets XMP answer. The pointer returned belongs to the container and must not
    // be used after it is gone.
    const Exiv2::Value* Find(const char* exifKey, const char* xmpKey) const
    {
        if (exifKey != nullptr) {
            auto found = fExif.findKey(Exiv2::ExifKey(exifKey));
            if (found != fExif.end() && found->count() > 0)
                return &found->value();
        }
        if (xmpKey != nullptr) {
            auto found = fXmp.findKey(Exiv2::XmpKey(xmpKey));
            if (found != fXmp.end() && found->count() > 0)
                return &found->value();
        }
        return nullptr;
    }

    std::string Text(const char* exifKey, const char* xmpKey) const
    {
        const Exiv2::Value* value = Find(exifKey, xmpKey);
        return value != nullptr ? Trimmed(value->toString()) : std::string();
    }

    // The number a rational tag (or an XMP "a/b" text) holds; false when there is
    // none or it divides by zero.
    bool Number(const char* exifKey, const char* xmpKey, double* number, long index = 0) const
    {
        const Exiv2::Value* value = Find(exifKey, xmpKey);
        if (value == nullptr || value->count() <= index)
            return false;
        Exiv2::Rational rational = value->toRational(index);
        // ok() reports on the latest conversion, so it has to be asked after toRational. A tag of
        // 1/125 gives 0.008; on a zero divisor the caller's number is left as it was.
        if (value->ok() && rational.second != 0) {
            *number = double(rational.first) / rational.second;
            return std::isfinite(*number);
        }
        return false;
    }

    std::string IptcText(const char* key) const
    {
        auto found = fIptc.findKey(Exiv2::IptcKey(key));
        return found != fIptc.end() ? Trimmed(found->value().toString()) : std::string();
    }

private:
    const Exiv2::ExifData& fExif;
    const Exiv2::XmpData& fXmp;
    const Exiv2::IptcData& fIptc;
};

std::string CameraOf(const Tags& tags)
{
    std::string make = tags.Text("Exif.Image.Make", "Xmp.tiff.Make");
    std::string model = tags.Text("Exif.Image.Model", "Xmp.tiff.Model");
    // Many models already begin with the maker's name ("Canon EOS 5D").
    if (make.empty() || strncasecmp(model.c_str(), make.c_str(), make.size()) == 0)
        return model;
    // An empty model gets here too, since it cannot match a maker's name that is not empty; the
    // maker then stands alone.
    return model.empty() ? make : make + " " + model;
}

std::string LensOf(const Tags& tags)
{
    std::string lens = tags.Text("Exif.Photo.LensModel", "Xmp.exifEX.LensModel");
    if (lens.empty())
        lens = tags.Text(nullptr, "Xmp.aux.Lens");
    return lens;
}

std::string ExposureOf(const Tags& tags)
{
    double seconds;
    if (!tags.Number("Exif.Photo.ExposureTime", "Xmp.exif.ExposureTime", &seconds) || seconds <= 0)
        return "";
    // Times under a second are shown as a fraction whatever the tag's own terms: 10/600 becomes
    // "1/60 s". Longer ones are rounded to a tenth, and %g drops a trailing zero, so 2.0 reads "2
    // s".
    if (seconds < 1)
        return "1/" + Printed("%.0f", 1 / seconds) + " s";
    return Printed("%g", std::round(seconds * 10) / 10) + " s";
}

std::string FNumberOf(const Tags& tags)
{
    double f;
    if (!tags.Number("Exif.Photo.FNumber", "Xmp.exif.FNumber", &f) || f <= 0)
        return "";
    return "f/" + Printed("%g", std::round(f * 10) / 10);
}

std::string IsoOf(const Tags& tags)
{
    const Exiv2::Value* value = tags.Find("Exif.Photo.ISOSpeedRatings", "Xmp.exif.ISOSpeedRatings");
    if (value == nullptr)
        return "";
    // The tag may hold several values; the first is the one shown.
    long iso = value->toLong(0);
    return value->ok() && iso > 0 ? std::to_string(iso) : "";
}

std::string FocalLengthOf(const Tags& tags)
{
    double millimetres;
    if (!tags.Number("Exif.Photo.FocalLength", "Xmp.exif.FocalLength", &millimetres) || millimetres <= 0)
        return "";
    std::string text = Printed("%g", std::round(millimetres * 10) / 10) + " mm";
    const Exiv2::Value* film = tags.Find("Exif.Photo.FocalLengthIn35mmFilm", "Xmp.exif.FocalLengthIn35mmFilm");
    if (film != nullptr) {
        long equivalent = film->toLong(0);
        // The equivalent is added only when it tells something new: 6.1 mm with 24 gives "6.1 mm
        // (24 mm in 35 mm film)", but 50.2 mm with 50 stays "50.2 mm", as it rounds to the same
        // number.
        if (film->ok() && equivalent > 0 && std::lround(millimetres) != equivalent)
            text += " (" + std::to_string(equivalent) + " mm in 35 mm film)";
    }
    return text;
}

// EXIF writes "2024:05:01 10:00:00", XMP "2024-05-01T10:00:00", IPTC the date and
// the time apart: all are shown as "2024-05-01 10:00:00".
std::string DateTakenOf(const Tags& tags)
{
    std::string date = tags.Text("Exif.Photo.DateTimeOriginal", "Xmp.exif.DateTimeOriginal");
    if (date.empty())
        date = tags.Text(nullptr, "Xmp.photoshop.DateCreated");
    if (date.empty()) {
        date = tags.IptcText("Iptc.Application2.DateCreated");
        std::string time = tags.IptcText("Iptc.Application2.TimeCreated");
        // Eight characters are the time without its zone: "10:00:00+02:00" gives "10:00:00".
        if (!date.empty() && time.size() >= 8)
            date += " " + time.substr(0, 8);
    }
    // The size test comes first so that the indexes are valid; the colons of the time, further on,
    // are left alone.
    if (date.size() >= 10 && date[4] == ':' && date[7] == ':') {
        date[4] = '-';
        date[7] = '-';
    }
    if (date.size() > 10 && date[10] == 'T')
        date[10] = ' ';
    return date;
}

// Degrees, minutes and seconds as EXIF keeps them.
bool ExifDegrees(const Tags& tags, const char* key, double* degrees)
{
    double parts[3] = {0, 0, 0};
    for (long i = 0; i < 3; i++) {
        // Only the degrees are required. Minutes or seconds that are missing or divide by zero
        // keep their 0. Parts of 48, 51 and 30.13 give 48 + 0.85 + 0.008369 = 48.858369.
        if (!tags.Number(key, nullptr, &parts[i], i) && i == 0)
            return false;
    }
    *degrees = parts[0] + parts[1] / 60 + parts[2] / 3600;
    return true;
}

// XMP keeps "48,51.5022N" or "48,51,30N".
bool XmpDegrees(const Tags& tags, const char* key, double* degrees, char* hemisphere)
{
    std::string text = tags.Text(nullptr, key);
    if (text.size() < 2)
        return false;
    *hemisphere = text.back();
    // Parts the text lacks stay 0, so both forms share one formula: "48,51,30N" fills all three
    // and gives 48.858333, while "48,51.5022N" leaves s at 0 and gives 48.858370.
    double d = 0, m = 0, s = 0;
    int read = sscanf(text.c_str(), "%lf,%lf,%lf", &d, &m, &s);
    if (read < 1)
        return false;
    *degrees = d + m / 60 + s / 3600;
    return true;
}

std::string PositionOf(const Tags& tags)
{
    double latitude, longitude;
    char north = 'N', east = 'E';
    // Both coordinates come from the same source: if EXIF lacks either, both are read from XMP,
    // overwriting what was found. An EXIF position without its reference letters is taken as north
    // and east.
    if (ExifDegrees(tags, "Exif.GPSInfo.GPSLatitude", &latitude)
        && ExifDegrees(tags, "Exif.GPSInfo.GPSLongitude", &longitude)) {
        std::string latitudeRef = tags.Text("Exif.GPSInfo.GPSLatitudeRef", nullptr);
        std::string longitudeRef = tags.Text("Exif.GPSInfo.GPSLongitudeRef", nullptr);
        north = latitudeRef.empty() ? 'N' : latitudeRef[0];
        east = longitudeRef.empty() ? 'E' : longitudeRef[0];
    } else if (!XmpDegrees(tags, "Xmp.exif.GPSLatitude", &latitude, &north)
               || !XmpDegrees(tags, "Xmp.exif.GPSLongitude", &longitude, &east)) {
        return "";
    }
    // XmpDegrees takes the text's last character as the hemisphere unchecked, so this is where a
    // digit or other stray character is turned away.
    if (latitude > 90 || longitude > 180 || (north != 'N' && north != 'S') || (east != 'E' && east != 'W'))
        return "";
    // The escapes are the UTF-8 bytes of the degree sign; the result reads like "48.858369° N,
    // 2.294500° E".
    return Printed("%.6f", latitude) + "\xC2\xB0 " + north + ", " + Printed("%.6f", longitude) + "\xC2\xB0 " + east;
}

void Describe(const Tags& tags, PictureMetadata* metadata)
{
    metadata->camera = CameraOf(tags);
    metadata->lens = LensOf(tags);
    metadata->exposureTime = ExposureOf(tags);
    metadata->fNumber = FNumberOf(tags);
    metadata->iso = IsoOf(tags);
    metadata->focalLength = FocalLengthOf(tags);
    metadata->dateTaken = DateTakenOf(tags);
    metadata->position = PositionOf(tags);
}

bool StartsAsJxl(const char* path)
{
    uint8 start[16];
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO.
    int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return false;
    ssize_t got = pread(fd, start, sizeof(start), 0);
    close(fd);
    return got > 0 && JxlMetadataBoxes::IsJxl(start, size_t(got));
}

void ReadJxl(const char* path, PictureMetadata* metadata)
{
    JxlMetadataBoxes boxes;
    if (JxlMetadataBoxes::Read(path, &boxes) != B_OK)
        return;
    metadata->icc = boxes.icc;
    Exiv2::ExifData exif;
    Exiv2::XmpData xmp;
    // JxlMetadataBoxes gathers no IPTC; this stays empty and only completes what Tags needs.
    Exiv2::IptcData iptc;
    if (!boxes.exif.empty())
        Exiv2::ExifParser::decode(exif, boxes.exif.data(), uint32_t(boxes.exif.size()));
    if (!boxes.xmp.empty())
        Exiv2::XmpParser::decode(xmp, boxes.xmp);
    Describe(Tags(exif, xmp, iptc), metadata);
}

void ReadWithExiv2(const char* path, PictureMetadata* metadata)
{
    // False tells exiv2 not to use libcurl for a path that looks like a URL.
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path, false);
    if (image.get() == nullptr)
        return;
    // The image's metadata containers are empty until this call, so it must precede every use
    // below.
    image->readMetadata();
    if (image->iccProfileDefined()) {
        const Exiv2::DataBuf* icc = image->iccProfile();
        // The profile is copied because its buffer belongs to the image, which is freed on return.
        metadata->icc.assign(icc->pData_, icc->pData_ + icc->size_);
    }
    Describe(Tags(image->exifData(), image->xmpData(), image->iptcData()), metadata);
}

}  // namespace

PictureMetadata PictureMetadata::Read(const char* path)
{
    PictureMetadata metadata;
    if (path == nullptr || path[0] == '\0')
        return metadata;
    // Must come before either branch, as both may parse XMP.
    PrepareExiv2();
    // exiv2 throws for files it does not know or cannot parse; those simply say nothing.
    try {
        if (StartsAsJxl(path))
            ReadJxl(path, &metadata);
        else
            ReadWithExiv2(path, &metadata);
    } catch (...) {
        // Drops whatever was filled in before the exception, such as a colour profile already
        // copied, so callers never see half a result.
        metadata = PictureMetadata();
    }
    return metadata;
}
