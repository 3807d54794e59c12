#pragma once

#include <QString>

#include <vector>

namespace pixolt {

// One image's own edits. A new record (every number 0, every text empty)
// means: no rotation, no flip, no mirror, no filter, no watermark, no logo.
struct RowSettings {
    qint32 Angle = 0;   // clockwise, degrees
    qint32 OffsetX = 0; // derived from Angle and the frame before each drawing
    qint32 OffsetY = 0;
    qint32 FlipScaleX = 0;   // top-to-bottom flip: 0 off, 1 on
    qint32 FlipScaleY = 0;   // top-to-bottom flip: 0 off, -1 on
    qint32 MirrorScaleX = 0; // left-to-right mirror: 0 off, -1 on
    qint32 MirrorScaleY = 0; // left-to-right mirror: 0 off, 1 on
    qint32 Filter = 0;       // 0 none, 1..9 a filter
    QString WatermarkText;   // empty: no watermark
    QString WatermarkFont;
    qint32 WatermarkFontSize = 0;
    qint32 WatermarkColor = 0; // red in the lowest byte, then green, then blue
    qint32 WatermarkX = 0;
    qint32 WatermarkY = 0;
    qint32 WatermarkTransparency = 0; // 1..50; 0 in a new record
    qint32 WatermarkRefWidth = 0;
    qint32 WatermarkRefHeight = 0;
    // A picture placed on the output after the text (imageops/Logo.h).
    QString LogoFile;         // empty: no logo
    qint32 LogoOpacity = 0;   // percent, 0 (invisible) to 100
    qint32 LogoWidth = 0;     // by LogoWidthUnit; 0: the logo's own width
    qint32 LogoWidthUnit = 0; // 0 percent of the output's width, 1 pixels of the reference
    qint32 LogoAnchor = 0;    // 0 top left ... 8 bottom right, row by row
    qint32 LogoX = 0;         // offset from the anchor, in pixels of the reference
    qint32 LogoY = 0;
    qint32 LogoRefWidth = 0; // the picture the logo was placed on; 0: the output itself
    qint32 LogoRefHeight = 0;

    bool operator==(const RowSettings&) const = default;
};

// The records of the image list's rows, one per row and in row order.
class RowSettingsTable {
public:
    // Makes the table exactly rowCount long. Records of rows already present
    // keep their edits; records of rows added since the last call are new.
    void SizeRowSettings(int rowCount);

    // Removes the record at a row position; later records move one towards
    // the start. Out-of-range positions are ignored.
    void RemoveRowSettings(int row);

    // Removes the records of several rows deleted together, positions as they
    // were before the deletion, in any order.
    void RemoveRowSettings(std::vector<int> rows);

    // Puts `count` new records at a row position, for rows inserted within
    // the list rather than added at its end.
    void InsertRowSettings(int row, int count);

    void Clear() { records_.clear(); }

    int Count() const { return static_cast<int>(records_.size()); }

    // The record of a row; a row beyond the table reads as a new record.
    RowSettings At(int row) const;
    RowSettings& Ref(int row);

private:
    std::vector<RowSettings> records_;
};

} // namespace pixolt
