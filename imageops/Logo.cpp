#include "imageops/Logo.h"

#include "imaging/Decode.h"
#include "imaging/DecodeSupport.h"
#include "imaging/Formats.h"
#include "imaging/RegularFile.h"
#include "imaging/Resample.h"
#include "lang/Language.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QStringList>
#include <QSvgRenderer>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <list>

namespace pixolt {

namespace {

// A logo is a small picture; a file far larger is no logo, and reading it
// whole for the SVG test would only cost memory.
constexpr qint64 kMaxLogoFileBytes = 64LL << 20;

// The stored picture turned as its EXIF orientation says, as viewers show it.
QImage Upright(const QImage& stored, int orientation) {
    switch (orientation) {
    case 2:
        return stored.mirrored(true, false);
    case 3:
        return stored.transformed(QTransform().rotate(180));
    case 4:
        return stored.mirrored(false, true);
    case 5:
        return stored.transformed(QTransform().rotate(90)).mirrored(true, false);
    case 6:
        return stored.transformed(QTransform().rotate(90));
    case 7:
        return stored.transformed(QTransform().rotate(90)).mirrored(false, true);
    case 8:
        return stored.transformed(QTransform().rotate(270));
    default:
        return stored;
    }
}

// Whether `head` may start an SVG document: XML text (after a byte order
// mark and blanks) or a gzip stream (.svgz).
bool MayBeSvg(const QByteArray& head) {
    if (head.startsWith("\x1f\x8b")) return true;
    qsizetype i = head.startsWith("\xef\xbb\xbf") ? 3 : 0;
    while (i < head.size() && std::isspace(static_cast<unsigned char>(head[i])))
        ++i;
    return i < head.size() && head[i] == '<';
}

LogoLoad Refused(const QString& reason) {
    return {nullptr, reason};
}

LogoLoad ReadLogo(const QString& path) {
    QFile file;
    QString error;
    if (!OpenRegularFile(file, path, &error)) return Refused(error);
    if (file.size() == 0) return Refused(LangText("FailEmptyLng", kEnglish));
    if (const ImageFormat* format = SniffImage(file)) {
        const ImageHeader header = ReadImageHeader(file);
        if (!header.ok()) return Refused(header.error.detail);
        if (!decode::WithinPixelLimit(header.size.width(), header.size.height()))
            return Refused(LangText("FailPixelLimitLng", kEnglish)
                               .arg(header.size.width())
                               .arg(header.size.height())
                               .arg(kMaxImagePixels / 1'000'000));
        file.seek(0);
        const DecodedImage decoded = format->decode(file, {});
        if (!decoded.ok()) return Refused(decoded.error.detail);
        return {LogoPicture::FromRaster(Upright(decoded.image, header.orientation)), {}};
    }
    if (file.size() > kMaxLogoFileBytes)
        return Refused(QStringLiteral("too large for a logo (%1 bytes)").arg(file.size()));
    const QByteArray bytes = file.readAll();
    if (MayBeSvg(bytes.left(kSniffBytes)))
        if (auto svg = LogoPicture::FromSvg(bytes)) return {std::move(svg), {}};
    return Refused(LangText("FailNotImageLng", kEnglish));
}

// The logos read last, newest first. A run asks for its one logo on every
// row; the watermark window asks again on every change of its preview.
class LogoCache {
public:
    LogoLoad Get(const QString& path) {
        const QFileInfo info(path);
        Key key{info.absoluteFilePath(), info.lastModified().toMSecsSinceEpoch(), info.size()};
        {
            std::lock_guard lock(mutex_);
            for (auto it = entries_.begin(); it != entries_.end(); ++it)
                if (it->key == key) {
                    entries_.splice(entries_.begin(), entries_, it);
                    return {it->logo, {}};
                }
        }
        // Read outside the lock: another logo's reader need not wait. Two
        // threads reading the same new logo at once both get a good one.
        LogoLoad load = ReadLogo(path);
        // A file that failed is not kept: it may be mended before the next try.
        if (!load.ok()) return load;
        std::lock_guard lock(mutex_);
        entries_.push_front({key, load.logo});
        while (entries_.size() > kKept)
            entries_.pop_back();
        return load;
    }

private:
    struct Key {
        QString path;
        qint64 modified = 0;
        qint64 size = 0;
        bool operator==(const Key&) const = default;
    };
    struct Entry {
        Key key;
        std::shared_ptr<const LogoPicture> logo;
    };
    static constexpr size_t kKept = 4;
    std::mutex mutex_;
    std::list<Entry> entries_;
};

LogoCache& Cache() {
    static LogoCache cache;
    return cache;
}

long double Ratio(qint32 frameSide, qint32 referenceSide) {
    return referenceSide > 0 ? static_cast<long double>(frameSide) / referenceSide : 1.0L;
}

// A whole number of pixels, held far from the ends of the integer range.
int Pixels(long double v) {
    if (!std::isfinite(v)) return 0;
    return static_cast<int>(std::llround(std::clamp(v, -1e8L, 1e8L)));
}

} // namespace

std::shared_ptr<const LogoPicture> LogoPicture::FromRaster(QImage image) {
    if (image.isNull()) return nullptr;
    if (image.format() != QImage::Format_RGB32 &&
        image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                              : QImage::Format_RGB32);
    auto logo = std::make_shared<LogoPicture>();
    logo->size_ = image.size();
    logo->raster_ = std::move(image);
    return logo;
}

std::shared_ptr<const LogoPicture> LogoPicture::FromSvg(const QByteArray& svg) {
    QSvgRenderer renderer;
    if (!renderer.load(svg) || !renderer.isValid()) return nullptr;
    QSize size = renderer.defaultSize();
    if (size.isEmpty()) size = renderer.viewBoxF().size().toSize();
    if (size.isEmpty()) return nullptr;
    auto logo = std::make_shared<LogoPicture>();
    logo->size_ = size;
    logo->svg_ = svg;
    return logo;
}

QImage LogoPicture::Render(QSize size) const {
    if (size.isEmpty()) return {};
    {
        std::lock_guard lock(lastMutex_);
        if (last_.size() == size) return last_;
    }
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    if (out.isNull()) return {};
    out.fill(Qt::transparent);
    if (IsVector()) {
        // One renderer per drawing: a renderer is not to be shared between
        // threads, and making one from the document costs little beside
        // drawing it.
        QSvgRenderer renderer(svg_);
        QPainter painter(&out);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform |
                               QPainter::TextAntialiasing);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    } else if (size == size_) {
        out = raster_.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    } else {
        AxisAlignedMap map;
        map.scaleX = double(size.width()) / size_.width();
        map.scaleY = double(size.height()) / size_.height();
        if (!ResampleAxisAligned(raster_, out, map)) return {};
    }
    std::lock_guard lock(lastMutex_);
    last_ = out;
    return out;
}

void StartLogo(RowSettings& row, const QString& file) {
    row.LogoFile = file;
    row.LogoOpacity = 100;
    row.LogoWidth = 15;
    row.LogoWidthUnit = kLogoPercent;
    row.LogoAnchor = kLogoBottomRight;
    row.LogoX = row.LogoY = 0;
    row.LogoRefWidth = row.LogoRefHeight = 0;
}

void ClearLogo(RowSettings& row) {
    const RowSettings none;
    row.LogoFile = none.LogoFile;
    row.LogoOpacity = none.LogoOpacity;
    row.LogoWidth = none.LogoWidth;
    row.LogoWidthUnit = none.LogoWidthUnit;
    row.LogoAnchor = none.LogoAnchor;
    row.LogoX = none.LogoX;
    row.LogoY = none.LogoY;
    row.LogoRefWidth = none.LogoRefWidth;
    row.LogoRefHeight = none.LogoRefHeight;
}

LogoLoad LoadLogo(const QString& path) {
    if (path.isEmpty()) return Refused(QStringLiteral("no file named"));
    return Cache().Get(path);
}

std::optional<LogoPlacement> PlaceLogo(const RowSettings& row, QSize logoSize, QSize frameSize) {
    if (row.LogoFile.isEmpty() || logoSize.isEmpty() || frameSize.isEmpty()) return std::nullopt;
    const qint32 W = frameSize.width();
    const qint32 H = frameSize.height();
    const long double rx = Ratio(W, row.LogoRefWidth);
    const long double ry = Ratio(H, row.LogoRefHeight);

    long double w = 0;
    if (row.LogoWidth <= 0)
        w = logoSize.width() * rx;
    else if (row.LogoWidthUnit == kLogoPixels)
        w = row.LogoWidth * rx;
    else
        w = static_cast<long double>(W) * row.LogoWidth / 100.0L;
    long double h = w * logoSize.height() / logoSize.width();
    // Never larger than the output: a logo meant for larger pictures still
    // shows whole on a small one.
    if (w > W) {
        h = h * W / w;
        w = W;
    }
    if (h > H) {
        w = w * H / h;
        h = H;
    }
    const int iw = std::clamp(Pixels(w), 1, W);
    const int ih = std::clamp(Pixels(h), 1, H);

    const int ox = Pixels(row.LogoX * rx);
    const int oy = Pixels(row.LogoY * ry);
    const int column = std::clamp(row.LogoAnchor, 0, kLogoAnchorCount - 1) % 3;
    const int line = std::clamp(row.LogoAnchor, 0, kLogoAnchorCount - 1) / 3;
    const int x = column == 0 ? ox : column == 1 ? (W - iw) / 2 + ox : W - iw - ox;
    const int y = line == 0 ? oy : line == 1 ? (H - ih) / 2 + oy : H - ih - oy;

    LogoPlacement place;
    place.rect = QRect(x, y, iw, ih);
    place.opacity = std::clamp(row.LogoOpacity, 0, 100) / 100.0;
    return place;
}

void DrawLogo(QImage& frame, const LogoPicture& logo, const LogoPlacement& place) {
    if (frame.isNull() || place.opacity <= 0.0 || !place.rect.intersects(frame.rect())) return;
    const QImage picture = logo.Render(place.rect.size());
    if (picture.isNull()) return;
    QPainter painter(&frame);
    if (!painter.isActive()) return;
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setOpacity(place.opacity);
    painter.drawImage(place.rect.topLeft(), picture);
}

QString LogoStep(const RowSettings& row, QImage& frame) {
    if (row.LogoFile.isEmpty()) return {};
    const LogoLoad load = LoadLogo(row.LogoFile);
    if (!load.ok()) return LogoProblemText(row.LogoFile, load.error, kEnglish);
    if (const auto place = PlaceLogo(row, load.logo->Size(), frame.size()))
        DrawLogo(frame, *load.logo, *place);
    return {};
}

QString LogoProblem(const QString& path, int language) {
    if (path.isEmpty()) return {};
    const LogoLoad load = LoadLogo(path);
    return load.ok() ? QString() : LogoProblemText(path, load.error, language);
}

QString LogoProblemOfRows(const RowSettingsTable& rows, int language) {
    QStringList checked;
    for (int i = 0; i < rows.Count(); ++i) {
        const QString& file = rows.At(i).LogoFile;
        if (file.isEmpty() || checked.contains(file)) continue;
        if (QString problem = LogoProblem(file, language); !problem.isEmpty()) return problem;
        checked << file;
    }
    return {};
}

QString LogoProblemText(const QString& path, const QString& reason, int language) {
    return LangText("FailLogoLng", language).arg(QDir::toNativeSeparators(path), reason);
}

} // namespace pixolt
