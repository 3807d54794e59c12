#pragma once

#include "imageops/RowSettings.h"

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>

namespace pixolt {

// The nine places a logo is anchored at, row by row from the top left: the
// number is what a row's LogoAnchor holds.
enum LogoAnchor : qint32 {
    kLogoTopLeft,
    kLogoTop,
    kLogoTopRight,
    kLogoLeft,
    kLogoCenter,
    kLogoRight,
    kLogoBottomLeft,
    kLogoBottom,
    kLogoBottomRight,
};
inline constexpr int kLogoAnchorCount = 9;

// How a row's LogoWidth is meant.
enum LogoWidthUnit : qint32 {
    kLogoPercent = 0, // a share of the output's width, in percent
    kLogoPixels = 1,  // pixels of the reference picture
};

inline constexpr int kMaxLogoPercent = 1000;
inline constexpr int kMaxLogoPixels = 1000000;

// Gives `row` the logo `file` as a logo starts wherever one is new: fully
// opaque, 15% of the output's width, in the lower right corner, no offset,
// measured on each output itself.
void StartLogo(RowSettings& row, const QString& file);

// Takes the logo away: every logo field as a new record has it.
void ClearLogo(RowSettings& row);

// A logo file as read: a picture of any format the program reads, or an SVG
// document, drawn afresh at each size asked for. Shared between threads:
// everything it offers is safe to call at once.
class LogoPicture {
public:
    static std::shared_ptr<const LogoPicture> FromRaster(QImage image);
    // Null when `svg` is no SVG document with a size.
    static std::shared_ptr<const LogoPicture> FromSvg(const QByteArray& svg);

    // The logo's own size: the picture's pixels, or the document's size.
    QSize Size() const { return size_; }
    bool IsVector() const { return !svg_.isEmpty(); }

    // The logo at `size`, premultiplied ARGB: the picture resampled (Lanczos
    // where it shrinks), the document drawn at that size with antialiasing.
    // Null for an empty size or when memory runs out.
    QImage Render(QSize size) const;

private:
    QImage raster_; // premultiplied ARGB or RGB32, upright
    QByteArray svg_;
    QSize size_;
    // The last size asked for: a run's outputs are mostly of one size.
    mutable std::mutex lastMutex_;
    mutable QImage last_;
};

struct LogoLoad {
    std::shared_ptr<const LogoPicture> logo;
    QString error; // why there is none, in English
    bool ok() const { return logo != nullptr; }
};

// Reads the logo at `path`: by content, a picture through the program's own
// decoders (stood upright by its EXIF orientation), else an SVG document
// (also gzip-compressed). A small cache shared by every thread keeps the
// last logos read, each under its path, modification time and size, so that
// a run reads its logo once and a changed file is read again. Safe on any
// thread.
LogoLoad LoadLogo(const QString& path);

// Where a row's logo lands on a frame and how strongly.
struct LogoPlacement {
    QRect rect;           // inside or partly outside the frame, never larger than it
    double opacity = 1.0; // 0 to 1
};

// The logo of `row` (its own size `logoSize`) placed on a frame of
// `frameSize`: its width a share of the frame's, or pixels of the reference
// picture (LogoRefWidth x LogoRefHeight, the picture it was placed on;
// without one, pixels of the output), or its own width (LogoWidth 0), the
// height following its proportions. A logo larger than the frame is shrunk
// to fit it, proportions kept. It sits at its anchor, moved by the offset
// (in pixels of the reference): towards the inside from the edges it is
// anchored at, and right and down from a centre line. Nothing for a row
// without a logo or a size without area.
std::optional<LogoPlacement> PlaceLogo(const RowSettings& row, QSize logoSize, QSize frameSize);

// Draws `logo` on `frame` (premultiplied ARGB) at `place`, composed over
// what is there with the placement's opacity.
void DrawLogo(QImage& frame, const LogoPicture& logo, const LogoPlacement& place);

// The conversion's logo step, after the text watermark: the row's logo,
// read through the cache, on the frame. Empty when drawn or when the row has
// none, else why not, naming the file.
QString LogoStep(const RowSettings& row, QImage& frame);

// Why the logo at `path` cannot be used (empty when it can, or for no
// path), naming the file, in the language `language` (the reason itself is
// the decoder's, in English): what a run checks before it starts. Reads the
// logo into the cache, so that the run does not read it again.
QString LogoProblem(const QString& path, int language);

// The same for a run of the list's rows: the first row's logo, in row
// order, that cannot be used (each file read once); empty when every logo
// can. What the window asks before its run starts.
QString LogoProblemOfRows(const RowSettingsTable& rows, int language);

// "the logo FILE cannot be read: REASON" in `language`.
QString LogoProblemText(const QString& path, const QString& reason, int language);

} // namespace pixolt
