#include "cli/DryRun.h"

#include "convert/OutputNaming.h"
#include "convert/OutputSet.h"
#include "imaging/Decode.h"
#include "job/JobWords.h"

#include <QSet>

namespace pixolt::cli {

namespace {

// The planned name of one output under the existing-file rule, the names
// planned before counting as files there.
OutputLine Plan(const QString& name, ExistingFileChoice existing, QSet<QString>& planned) {
    OutputLine line;
    const bool exists = planned.contains(name) || OutputFileExists(name);
    line.status = QStringLiteral("would-write");
    line.output = name;
    if (exists && existing == Skip) {
        line.status = QStringLiteral("would-skip");
        line.reason = QStringLiteral("exists");
    } else if (exists && existing == RenameAll) {
        line.output =
            NewNumberedName(name, [&planned](const QString& n) { return planned.contains(n); });
    }
    if (line.status == QLatin1String("would-write")) planned.insert(line.output);
    return line;
}

} // namespace

std::vector<RowReport> PlanRun(const CliJob& job) {
    std::vector<RowReport> plan;
    QSet<QString> planned;
    const Job& j = job.job;
    for (const CliSource& source : job.sources.Sources()) {
        RowReport row;
        row.source = source.text;
        if (source.undecodable) row.sourceBytes = source.bytes;
        const QString folder = OutputFolderFor(j, source);
        const OutputLine first = Plan(BuildOutputName(source.path, folder, j.formatIndex, j.naming),
                                      j.existing, planned);
        row.status = first.status;
        row.output = first.output;
        row.reason = first.reason;
        if (!j.outputs.empty()) {
            // The set's names take the pictures' sizes: only the source's
            // header is read for them.
            row.outputs.push_back(first);
            const ImageHeader header = ReadImageHeader(source.path);
            const std::vector<QSize> sizes =
                header.ok()
                    ? SetFrameSizes(j.size, j.outputs,
                                    j.autoOrient ? header.size : header.StoredSize(), j.edits.Angle)
                    : std::vector<QSize>(j.outputs.size() + 1);
            QStringList names{BuildOutputName(source.path, folder, j.formatIndex, j.naming)};
            for (size_t k = 0; k < j.outputs.size(); ++k) {
                OutputLine line;
                const QString name =
                    sizes[k + 1].isEmpty()
                        ? QString()
                        : SetOutputName(source.path, folder, j.naming, j.outputs[k], sizes[k + 1]);
                if (!header.ok()) {
                    line.status = QStringLiteral("would-fail");
                    line.reason = header.error;
                } else if (name.isEmpty()) {
                    line.status = QStringLiteral("would-fail");
                    line.reason = QStringLiteral("unusable output size");
                } else if (names.contains(name)) {
                    line.status = QStringLiteral("would-fail");
                    line.output = name;
                    line.reason = QStringLiteral("another output of the same source has this name");
                } else {
                    line = Plan(name, j.existing, planned);
                    names << name;
                }
                line.format = FormatWordOf(j.outputs[k].formatIndex);
                line.size = sizes[k + 1];
                row.outputs.push_back(line);
            }
            row.outputs.front().format = FormatWordOf(j.formatIndex);
            row.outputs.front().size = sizes.front();
        }
        plan.push_back(row);
    }
    return plan;
}

} // namespace pixolt::cli
