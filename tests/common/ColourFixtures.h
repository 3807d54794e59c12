#pragma once

// Pictures tagged with ICC profiles, built in the test: wide-gamut RGB
// profiles made with lcms2, a small CMYK printer profile, JPEG and PNG files
// with a profile embedded, and the values lcms2's own transicc gives for a
// profile, which the decoders are held to.

#include "JpegFixtures.h"
#include "OrientedFixtures.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QtEndian>

#include <cstdio>
#include <jpeglib.h>
#include <lcms2.h>

#include <array>
#include <vector>

namespace pixolt::test {

inline QByteArray SavedProfile(cmsHPROFILE profile) {
    cmsUInt32Number length = 0;
    cmsSaveProfileToMem(profile, nullptr, &length);
    QByteArray bytes(qsizetype(length), '\0');
    cmsSaveProfileToMem(profile, bytes.data(), &length);
    cmsCloseProfile(profile);
    return bytes;
}

// Display P3: the P3 primaries, D65 and sRGB's curve.
inline QByteArray DisplayP3Profile() {
    const cmsCIExyY white{0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE primaries{{0.680, 0.320, 1.0}, {0.265, 0.690, 1.0}, {0.150, 0.060, 1.0}};
    const cmsFloat64Number srgbCurve[5] = {2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045};
    cmsToneCurve* curve = cmsBuildParametricToneCurve(nullptr, 4, srgbCurve);
    cmsToneCurve* curves[3] = {curve, curve, curve};
    const QByteArray bytes = SavedProfile(cmsCreateRGBProfile(&white, &primaries, curves));
    cmsFreeToneCurve(curve);
    return bytes;
}

// Adobe RGB (1998): its primaries, D65 and a pure power curve of 563/256.
inline QByteArray AdobeRgbProfile() {
    const cmsCIExyY white{0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE primaries{{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}};
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 563.0 / 256.0);
    cmsToneCurve* curves[3] = {curve, curve, curve};
    const QByteArray bytes = SavedProfile(cmsCreateRGBProfile(&white, &primaries, curves));
    cmsFreeToneCurve(curve);
    return bytes;
}

inline QByteArray SrgbProfile() {
    return SavedProfile(cmsCreate_sRGBProfile());
}

inline QByteArray GreyProfile() {
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 2.2);
    const QByteArray bytes = SavedProfile(cmsCreateGrayProfile(cmsD50_xyY(), curve));
    cmsFreeToneCurve(curve);
    return bytes;
}

// A printer profile of its own kind, so that its colours differ from the
// plain ink formula: each ink takes away its colour, the yellow less than
// the others, through sRGB to Lab.
inline int CmykSampler(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) {
    const double c = in[0] / 65535.0, m = in[1] / 65535.0, y = in[2] / 65535.0, k = in[3] / 65535.0;
    const double rgb[3] = {(1 - c) * (1 - k), (1 - 0.9 * m) * (1 - k),
                           (1 - 0.7 * y) * (1 - 0.95 * k)};
    cmsCIELab lab;
    cmsDoTransform(static_cast<cmsHTRANSFORM>(cargo), rgb, &lab, 1);
    cmsFloat2LabEncoded(out, &lab);
    return TRUE;
}

inline QByteArray CmykProfile() {
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHPROFILE labProfile = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM toLab = cmsCreateTransform(srgb, TYPE_RGB_DBL, labProfile, TYPE_Lab_DBL,
                                             INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE);
    cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
    cmsSetProfileVersion(profile, 4.3);
    cmsSetDeviceClass(profile, cmsSigOutputClass);
    cmsSetColorSpace(profile, cmsSigCmykData);
    cmsSetPCS(profile, cmsSigLabData);
    cmsPipeline* pipeline = cmsPipelineAlloc(nullptr, 4, 3);
    cmsStage* clut = cmsStageAllocCLut16bit(nullptr, 9, 4, 3, nullptr);
    cmsStageSampleCLut16bit(clut, CmykSampler, toLab, 0);
    // A lutAtoB table holds curves around its grid; these leave values alone.
    cmsPipelineInsertStage(pipeline, cmsAT_END, cmsStageAllocToneCurves(nullptr, 4, nullptr));
    cmsPipelineInsertStage(pipeline, cmsAT_END, clut);
    cmsPipelineInsertStage(pipeline, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
    cmsWriteTag(profile, cmsSigAToB0Tag, pipeline);
    cmsMLU* description = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(description, "en", "US", "Test CMYK");
    cmsWriteTag(profile, cmsSigProfileDescriptionTag, description);
    cmsWriteTag(profile, cmsSigMediaWhitePointTag, cmsD50_XYZ());
    cmsMLUfree(description);
    cmsPipelineFree(pipeline);
    cmsDeleteTransform(toLab);
    cmsCloseProfile(labProfile);
    cmsCloseProfile(srgb);
    return SavedProfile(profile);
}

// Solid patches of `colours`, each 16 x 16 pixels (a whole JPEG block row
// at 4:2:0, so a JPEG keeps them flat), side by side.
inline QImage Patches(const std::vector<QRgb>& colours) {
    QImage image(16 * int(colours.size()), 16, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, colours[size_t(x / 16)]);
    return image;
}

// The colour at the centre of each patch, straight alpha.
inline std::vector<QRgb> PatchColours(const QImage& image) {
    const QImage straight = image.convertToFormat(QImage::Format_ARGB32);
    std::vector<QRgb> colours;
    for (int x = 8; x < straight.width(); x += 16)
        colours.push_back(straight.pixel(x, 8));
    return colours;
}

// `picture` as a JPEG at the highest quality with `profile` in one APP2
// marker, as cameras and editors write it.
inline QByteArray JpegWithProfile(const QImage& picture, const QByteArray& profile) {
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    picture.convertToFormat(QImage::Format_RGB32).save(&buffer, "JPG", 100);
    if (profile.isEmpty()) return jpeg;
    const QByteArray body = QByteArray("ICC_PROFILE\0\1\1", 14) + profile;
    char length[2];
    qToBigEndian(quint16(body.size() + 2), length);
    return jpeg.left(2) + QByteArray("\xFF\xE2", 2) + QByteArray(length, 2) + body + jpeg.mid(2);
}

// `picture` as a PNG with `profile` in an iCCP chunk after the header chunk.
inline QByteArray PngWithProfile(const QImage& picture, const QByteArray& profile) {
    if (profile.isEmpty()) return PngBytes(picture);
    // qCompress puts the length before the zlib stream.
    return PngWithChunk(picture, QByteArray("iCCPICC\0\0", 9) + qCompress(profile).mid(4));
}

// A CMYK JPEG of `inks` (C, M, Y, K a pixel, 0 meaning no ink), `width` x
// `height`, stored inverted with Adobe's marker as Adobe's programs do.
inline QByteArray CmykJpeg(const std::vector<uchar>& inks, int width, int height,
                           const QByteArray& profile) {
    return CompressJpeg(width, height, JCS_CMYK, 4, 100, false, profile, {},
                        [&](int y, std::vector<uchar>& row) {
                            const uchar* in = inks.data() + size_t(y) * row.size();
                            for (size_t i = 0; i < row.size(); ++i)
                                row[i] = uchar(255 - in[i]);
                        });
}

// What transicc (lcms2's own calculator, perceptual intent, clipped to the
// output's range) gives in sRGB for `inputs` under `profilePath`: RGB
// values 0 to 255, or CMYK ink in percent. Empty when it cannot run.
inline std::vector<QRgb> Transicc(const QString& profilePath,
                                  const std::vector<std::array<double, 4>>& inputs, bool cmyk) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("transicc"));
    if (tool.isEmpty()) return {};
    QProcess process;
    process.start(tool, {QStringLiteral("-i") + profilePath, QStringLiteral("-o*sRGB"),
                         QStringLiteral("-t0"), QStringLiteral("-n"), QStringLiteral("-s")});
    QByteArray input;
    for (const auto& v : inputs) {
        for (int i = 0; i < (cmyk ? 4 : 3); ++i)
            input += QByteArray::number(v[size_t(i)], 'f', 4) + ' ';
        input += '\n';
    }
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(30000) || process.exitCode() != 0) return {};
    std::vector<QRgb> out;
    for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() != 3) continue;
        auto channel = [&](int i) { return qBound(0, qRound(fields[i].toDouble()), 255); };
        out.push_back(qRgb(channel(0), channel(1), channel(2)));
    }
    return out.size() == inputs.size() ? out : std::vector<QRgb>{};
}

inline std::vector<QRgb> TransiccRgb(const QString& profilePath, const std::vector<QRgb>& colours) {
    std::vector<std::array<double, 4>> inputs;
    for (QRgb c : colours)
        inputs.push_back({double(qRed(c)), double(qGreen(c)), double(qBlue(c)), 0});
    return Transicc(profilePath, inputs, false);
}

inline int ChannelDistance(QRgb a, QRgb b) {
    return qMax(qMax(qAbs(qRed(a) - qRed(b)), qAbs(qGreen(a) - qGreen(b))),
                qAbs(qBlue(a) - qBlue(b)));
}

} // namespace pixolt::test
