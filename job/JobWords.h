#pragma once

#include "convert/ExistingFile.h"
#include "convert/TargetSize.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace pixolt {

// The words by which the converter's options and a job file name a job's
// choices, one list each, so that the help, the parser, the job file and the
// shell completion never spell them differently.

// Output formats: each output's word in lower case, then "source".
const QStringList& FormatWords();
// The output number of a format word (any letter case), or -1.
int FormatNumberOfWord(const QString& word);
// The word of an output number (kSourceFormatIndex: "source"); empty for none.
QString FormatWordOf(int formatIndex);

// TIFF compressions by their setting number: lzw, ccitt3, ccitt4, rle, none.
const QStringList& TiffWords();
// Filters by index: none, then the nine filters.
const QStringList& FilterWords();

// The logo's anchors by number (imageops/Logo.h), row by row from the top
// left: top-left, top, top-right, left, centre, right, bottom-left, bottom,
// bottom-right.
const QStringList& LogoAnchorWords();
// The logo's width units by number: percent, pixels.
const QStringList& LogoUnitWords();

// What to do with outputs already there: overwrite, rename, skip.
const QStringList& ExistingWords();
std::optional<ExistingFileChoice> ExistingOfWord(const QString& word);
QString ExistingWordOf(ExistingFileChoice choice);

// Which time outputs get, by KeepDates' order: off, modified, capture.
const QStringList& KeepDatesWords();

// The index of `word` (any letter case) in `words`, or -1.
int IndexOfWord(const QStringList& words, const QString& word);

// Sizing modes by SizeMode: rules, fit, fill, pad, percent, long-edge,
// short-edge, megapixels.
const QStringList& SizeModeWords();
std::optional<SizeMode> SizeModeOfWord(const QString& word);
QString SizeModeWordOf(SizeMode mode);

// Anchors by Anchor: centre, top, bottom, left, right, top-left, top-right,
// bottom-left, bottom-right, attention.
const QStringList& AnchorWords();
std::optional<Anchor> AnchorOfWord(const QString& word);
QString AnchorWordOf(Anchor anchor);

// Pad's border colour: RRGGBB (opaque) or "transparent" (kTransparentPad),
// stored as 0xAARRGGBB.
std::optional<QRgb> ParsePadColor(const QString& text);
QString PadColorText(QRgb color);

// Watermark colours as RRGGBB; stored with red in the lowest byte.
std::optional<qint32> ParseRgb(const QString& text);
QString RgbText(qint32 stored);

} // namespace pixolt
