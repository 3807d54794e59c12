#include "imaging/ColourProfile.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <lcms2.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace pixolt {

namespace {

// QImage's 32-bit pixels as lcms2 names them.
constexpr cmsUInt32Number kQImageFormat =
    Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? TYPE_BGRA_8 : TYPE_ARGB_8;
constexpr int kAlphaByte = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? 3 : 0;

// Conversions kept at once; photos of one batch rarely bring more than a
// handful of profiles, and a batch with more only builds some again.
constexpr qsizetype kMaxKept = 32;

// A profile counts as sRGB when it gives every sample of a grid within this
// much of the sample itself: the sRGB profiles in the wild differ in their
// curves' tables by rounding, and converting with one would change a
// picture that is already right by a unit here and there.
constexpr int kSrgbTolerance = 1;

struct ProfileClose {
    void operator()(void* p) const { cmsCloseProfile(p); }
};
using Profile = std::unique_ptr<void, ProfileClose>;

cmsUInt32Number InputFormat(ColourSamples samples) {
    switch (samples) {
    case ColourSamples::Rgb:
        break;
    case ColourSamples::Cmyk:
        return TYPE_CMYK_8;
    case ColourSamples::InvertedCmyk:
        return TYPE_CMYK_8_REV;
    }
    return kQImageFormat;
}

// Whether a transform from RGB gives every sample of a grid back within
// kSrgbTolerance.
bool GivesSamplesBack(cmsHTRANSFORM transform) {
    constexpr int kSteps = 16;
    std::vector<uchar> in(size_t(kSteps) * kSteps * kSteps * 4);
    size_t i = 0;
    for (int r = 0; r < kSteps; ++r)
        for (int g = 0; g < kSteps; ++g)
            for (int b = 0; b < kSteps; ++b) {
                const QRgb p = qRgb(r * 17, g * 17, b * 17);
                std::memcpy(&in[i], &p, 4);
                i += 4;
            }
    std::vector<uchar> out(in);
    cmsDoTransform(transform, in.data(), out.data(), kSteps * kSteps * kSteps);
    for (size_t k = 0; k < in.size(); ++k) {
        if (std::abs(int(in[k]) - int(out[k])) > kSrgbTolerance) return false;
    }
    return true;
}

// Builds the conversion, or null for a profile to leave alone.
std::shared_ptr<const ColourConversion> Build(QByteArrayView bytes, ColourSamples samples) {
    Profile source(cmsOpenProfileFromMem(bytes.data(), cmsUInt32Number(bytes.size())));
    if (!source) return nullptr;
    const cmsColorSpaceSignature space = cmsGetColorSpace(source.get());
    if (space != (samples == ColourSamples::Rgb ? cmsSigRgbData : cmsSigCmykData)) return nullptr;
    // A link, abstract or named-colour profile describes no picture's colours.
    const cmsProfileClassSignature kind = cmsGetDeviceClass(source.get());
    if (kind != cmsSigInputClass && kind != cmsSigDisplayClass && kind != cmsSigOutputClass &&
        kind != cmsSigColorSpaceClass)
        return nullptr;
    Profile srgb(cmsCreate_sRGBProfile());
    if (!srgb) return nullptr;
    // Perceptual: for the matrix profiles of cameras and editors (Adobe RGB,
    // Display P3, ProPhoto) it is the same as relative colorimetric, which
    // clips what sRGB cannot show; the table profiles of printing and some
    // scanners carry a perceptual table made to squeeze their wider gamut
    // into a smaller one smoothly, which is what a photo wants.
    // No cache: lcms2 then keeps no state in the transform between calls,
    // so one transform serves every rendering thread at once.
    cmsUInt32Number flags = cmsFLAGS_NOCACHE;
    if (samples == ColourSamples::Rgb) flags |= cmsFLAGS_COPY_ALPHA;
    cmsHTRANSFORM transform = cmsCreateTransform(source.get(), InputFormat(samples), srgb.get(),
                                                 kQImageFormat, INTENT_PERCEPTUAL, flags);
    if (!transform) return nullptr;
    auto conversion = std::make_shared<const ColourConversion>(transform, samples);
    if (samples == ColourSamples::Rgb && GivesSamplesBack(transform)) return nullptr;
    return conversion;
}

struct Kept {
    QMutex mutex;
    QHash<QByteArray, std::shared_ptr<const ColourConversion>> conversions;
};

Kept& KeptConversions() {
    static Kept kept;
    return kept;
}

} // namespace

ColourConversion::ColourConversion(void* transform, ColourSamples samples)
    : transform_(transform), samples_(samples) {}

ColourConversion::~ColourConversion() {
    cmsDeleteTransform(transform_);
}

void ColourConversion::ConvertRow(uchar* row, int width) const {
    if (width <= 0) return;
    // Input and output pixels are four bytes each, and lcms2 reads each
    // pixel before it writes it, so the row can be its own output.
    cmsDoTransform(transform_, row, row, cmsUInt32Number(width));
    if (samples_ != ColourSamples::Rgb) {
        for (int x = 0; x < width; ++x)
            row[4 * x + kAlphaByte] = 0xFF;
    }
}

void ColourConversion::Convert(QImage& image) const {
    const QImage::Format format = image.format();
    // Colours are converted with straight alpha; premultiplied ones would
    // be taken for darker colours.
    if (format == QImage::Format_ARGB32_Premultiplied) image.convertTo(QImage::Format_ARGB32);
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32) return;
    for (int y = 0; y < image.height(); ++y)
        ConvertRow(image.scanLine(y), image.width());
    if (image.format() != format) image.convertTo(format);
}

std::shared_ptr<const ColourConversion> ConversionToSrgb(QByteArrayView profile,
                                                         ColourSamples samples) {
    if (profile.isEmpty() || profile.size() > kMaxProfileBytes) return nullptr;
    QByteArray key;
    key.reserve(profile.size() + 1);
    key.append(char(samples));
    key.append(profile);
    Kept& kept = KeptConversions();
    {
        const QMutexLocker lock(&kept.mutex);
        const auto found = kept.conversions.constFind(key);
        if (found != kept.conversions.constEnd()) return found.value();
    }
    // Built outside the lock: two threads may build the same conversion at
    // once, which costs a little time, never a wrong picture.
    std::shared_ptr<const ColourConversion> conversion = Build(profile, samples);
    const QMutexLocker lock(&kept.mutex);
    if (kept.conversions.size() >= kMaxKept) kept.conversions.clear();
    kept.conversions.insert(key, conversion);
    return conversion;
}

bool ConvertToSrgb(QImage& image, QByteArrayView profile) {
    const std::shared_ptr<const ColourConversion> conversion = ConversionToSrgb(profile);
    if (!conversion) return false;
    conversion->Convert(image);
    return true;
}

} // namespace pixolt
