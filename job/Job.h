#pragma once

#include "convert/ConvertImage.h"
#include "convert/ExistingFile.h"
#include "convert/OutputNaming.h"
#include "convert/OutputSet.h"
#include "convert/TargetSize.h"
#include "imageops/RowSettings.h"
#include "imaging/EncoderSettings.h"
#include "settings/SettingsTable.h"

#include <QString>

#include <vector>

namespace pixolt {

// Bounds a job's numbers are held to, wherever the job comes from (the
// window's fields, the converter's options, a job file).
inline constexpr int kMaxJobSide = 99999;
inline constexpr int kMaxWatermarkFontSize = 10000;
inline constexpr int kMaxWatermarkOffset = 1000000;
inline constexpr int kMaxReferenceSide = 1000000;
inline constexpr int kMaxJobThreads = 1024;
inline constexpr int kMaxSetOutputs = 64;
inline constexpr qint64 kMaxJobBytes = qint64(1) << 40; // a byte limit: at most 1 TiB
// Percent of a source's side, and megapixels of an output: above 0, at most this.
inline constexpr double kMaxPercent = 10000.0;
inline constexpr double kMaxMegapixels = double(kMaxImagePixels) / 1e6;

// Fill's and pad's frame is the W x H box itself, so a box beyond the pixel
// limit is known to fail every source before any is read.
inline bool BoxBeyondPixelLimit(const SizeRules& size) {
    return (size.mode == SizeMode::Fill || size.mode == SizeMode::Pad) &&
           qint64(size.width) * size.height > kMaxImagePixels;
}

// Everything a run needs except its sources: how big the outputs are, in
// which format and with which encoder settings they are written, where and
// under which names, what happens to outputs already there, how sources are
// read (orientation, photo information), the edits that apply to every
// source, and how many threads render. The window's job controls and the
// settings dialog state one; the converter's options and a job file
// (job/JobFile.h) are two more ways to write the same value.
struct Job {
    SizeRules size;
    int formatIndex = 0; // an output format number, kSourceFormatIndex each source's own
    EncoderSettings encoder;
    QString folder;
    NamingOptions naming;
    // What the converter does with an output that is there before the run;
    // the window asks instead.
    ExistingFileChoice existing = Skip;
    // How sources are read start where the settings dialog starts.
    bool autoOrient = key::AutoOrient.def;
    bool stripInfo = key::StripInfo.def;
    bool stripLocation = key::StripLocation.def;
    // An animated source gives its first frame alone.
    bool firstFrameOnly = key::FirstFrameOnly.def;
    // Which time each output file gets (the settings' number is the
    // enumeration's).
    KeepDates keepDates = KeepDates(key::KeepDates.def);
    // The edits every source gets (the converter's; the window's rows keep
    // their own).
    RowSettings edits;
    // The watermark was placed on each source at its own size: its reference
    // picture is the source (with each source's own size and no reference).
    bool referenceFromSource = false;
    // Folder sources include their subfolders, whose outputs go into the
    // same subfolders under the output folder (the converter).
    bool recursive = false;
    int threads = 0; // rendering threads; 0: one per core
    // Further outputs of every source, after the one above (a set: several
    // sizes and formats from one decode); empty: one output per source.
    std::vector<SetOutput> outputs;

    bool operator==(const Job&) const = default;

    // What the rendering of one row reads of the job.
    JobParams Params() const {
        JobParams p;
        p.size = size;
        p.formatIndex = formatIndex;
        p.folder = folder;
        p.naming = naming;
        p.autoOrient = autoOrient;
        p.stripInfo = stripInfo;
        p.stripLocation = stripLocation;
        p.firstFrameOnly = firstFrameOnly;
        p.keepDates = keepDates;
        p.also = outputs;
        return p;
    }
    bool HasWatermark() const { return !edits.WatermarkText.isEmpty(); }
    bool HasLogo() const { return !edits.LogoFile.isEmpty(); }
};

} // namespace pixolt
