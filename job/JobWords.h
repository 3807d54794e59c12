#pragma once

#include "convert/ExistingFile.h"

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

// What to do with outputs already there: overwrite, rename, skip.
const QStringList& ExistingWords();
std::optional<ExistingFileChoice> ExistingOfWord(const QString& word);
QString ExistingWordOf(ExistingFileChoice choice);

// Which time outputs get, by KeepDates' order: off, modified, capture.
const QStringList& KeepDatesWords();

// The index of `word` (any letter case) in `words`, or -1.
int IndexOfWord(const QStringList& words, const QString& word);

// Watermark colours as RRGGBB; stored with red in the lowest byte.
std::optional<qint32> ParseRgb(const QString& text);
QString RgbText(qint32 stored);

} // namespace pixolt
