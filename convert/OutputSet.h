#pragma once

#include "convert/OutputNaming.h"
#include "convert/TargetSize.h"
#include "imaging/EncoderSettings.h"

#include <QSize>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QThreadPool;

namespace pixolt {

// One further output of a set: its own size, format, encoder settings and
// name template. The job's own output (its size, format and names) is always
// the first of the set; these follow it in order, each made from the same
// decoded source.
struct SetOutput {
    SizeRules size;
    int formatIndex = 0; // an output format number, kSourceFormatIndex each source's own
    EncoderSettings encoder;
    QString name = QLatin1String(kDefaultSetName); // a SetNameTemplate
    bool operator==(const SetOutput&) const = default;
};

// "WIDTH wide with its proportions": the height from the source, whatever
// the job's own rules say; only never-enlarge is kept.
SizeRules WidthWide(const SizeRules& job, qint32 width);

// "W x H in the job's mode": the job's rules, or fit's, fill's or pad's box,
// with W x H for the fields; a mode that reads no box (percent, an edge,
// megapixels) has nothing to put W x H into, so the picture fits inside it.
SizeRules BoxInJobMode(const SizeRules& job, qint32 width, qint32 height);

// The name an output of a set is written under: the folder, the platform's
// separator and the template expanded for the source and the picture's size
// (`frameSize`, as written, after any quarter turn). Empty when the template
// does not parse.
QString SetOutputName(const QString& sourcePath, const QString& folder, const NamingOptions& naming,
                      const SetOutput& output, QSize frameSize);

// The same after the job's own output's name `firstName` (its folder, and
// its base for {name}: as the job's name template or renaming made it), in
// output format `firstFormat`.
QString SetOutputNameAfter(const QString& firstName, const QString& sourcePath, int firstFormat,
                           const SetOutput& output, QSize frameSize);

// Two outputs of one set that would be written under the same name.
struct SetClash {
    int first = 0;  // 0: the job's own output; k: the set's k-th
    int second = 0; // always after `first`
    QString name;   // the name both would take (for a source "photo.jpg")
};

// Two outputs that would take the same name for every large enough source:
// landscape, portrait and square sources larger than any size the outputs
// ask for are tried, each turned by `angle` as the job's edits turn it. A
// clash that only a small source brings about (two sizes that both keep a
// small source's own size) is found when that row is written.
std::optional<SetClash> FindSetClash(const SizeRules& size, int formatIndex,
                                     const NamingOptions& naming, qint32 angle,
                                     const std::vector<SetOutput>& outputs);

// The size of each output's picture for a source of `source` pixels (as the
// job sees it: upright when it turns sources upright), under the row's
// quarter turn: the job's own output first. An empty size where the output
// has none (its target-size rules refuse the source).
std::vector<QSize> SetFrameSizes(const SizeRules& size, const std::vector<SetOutput>& outputs,
                                 QSize source, qint32 angle);

// The size a source is decoded for when several outputs are made from it:
// wide and high enough for the largest of `targets` on each side, so that
// shrink-on-load keeps its margin for every output. Empty targets are left
// out.
QSize SetDecodeTarget(const std::vector<QSize>& targets);

// Runs work(0) to work(n - 1) on this thread and on threads of `pool` free
// meanwhile (a set's drawings and encodes: a large photo's outputs need not
// wait for one thread); all of them on this thread without a pool.
void SpreadWork(QThreadPool* pool, int n, const std::function<void(int)>& work);

// Why an output held to `limit` bytes is larger all the same: its `bytes`,
// and the quality the search ended at (0: a format without one), in the
// catalogue's language `languageIndex`.
QString LimitMissedText(qint64 bytes, qint64 limit, int quality, int languageIndex);

} // namespace pixolt
