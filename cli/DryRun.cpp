#include "cli/DryRun.h"

#include "convert/OutputNaming.h"
#include "convert/OutputSet.h"
#include "convert/TargetSize.h"
#include "imaging/Decode.h"
#include "job/JobWords.h"
#include "lang/Language.h"

#include <QSet>

namespace pixolt::cli {

namespace {

// The planned name of one output under the existing-file rule. A name an
// earlier output of the run is planned to write is never an existing file
// to skip or overwrite: it gets a numbered name and says so (`clash`), as
// in the run.
OutputLine Plan(const QString& name, ExistingFileChoice existing, QSet<QString>& planned) {
    OutputLine line;
    const auto taken = [&planned](const QString& n) { return planned.contains(n); };
    line.status = QStringLiteral("would-write");
    line.output = name;
    if (planned.contains(name)) {
        line.clash = name;
        line.output = NewNumberedName(name, taken);
    } else if (OutputFileExists(name) && existing == Skip) {
        line.status = QStringLiteral("would-skip");
        line.reason = QStringLiteral("exists");
    } else if (OutputFileExists(name) && existing == RenameAll) {
        line.output = NewNumberedName(name, taken);
    }
    if (line.status == QLatin1String("would-write")) planned.insert(line.output);
    return line;
}

// What a name template takes from a source that a plan can know without its
// pixels: the output's size from the header, the date and camera from the
// photo information. False, with the reason, when the header cannot be read
// or gives no output size.
bool PlanFacts(const Job& job, const CliSource& source, NameFacts& facts, QString* reason) {
    facts.sourcePath = source.text;
    facts.number = source.number;
    const NameNeeds needs = NeedsOf(job.naming);
    if (needs.size) {
        const ImageHeader header = ReadImageHeader(source.path);
        if (!header.ok()) {
            *reason = header.error.detail;
            return false;
        }
        const TargetSizeResult target =
            TargetSize(job.size, job.autoOrient ? header.size : header.StoredSize());
        if (!target.ok()) {
            *reason = LangMessage{target.errorKey, target.errorArgs}.In(kEnglish);
            return false;
        }
        facts.size = target.size;
    }
    if (needs.photo || needs.date)
        TakeSourceFacts(facts, ReadSourceFacts(source.path, needs.photo));
    return true;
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
        NameFacts facts;
        QString reason;
        NameTemplateProblem refused;
        const QString name =
            PlanFacts(j, source, facts, &reason)
                ? BuildOutputName(source.path, folder, j.formatIndex, j.naming, facts, &refused)
                : QString();
        if (refused) reason = refused.Text(kEnglish);
        if (name.isEmpty()) {
            row.status = QStringLiteral("would-fail");
            row.reason = reason;
            plan.push_back(row);
            continue;
        }
        const OutputLine first = Plan(name, j.existing, planned);
        row.status = first.status;
        row.output = first.output;
        row.reason = first.reason;
        row.clash = first.clash;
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
            QStringList names{name};
            for (size_t k = 0; k < j.outputs.size(); ++k) {
                OutputLine line;
                const QString setName = sizes[k + 1].isEmpty()
                                            ? QString()
                                            : SetOutputNameAfter(name, source.path, j.formatIndex,
                                                                 j.outputs[k], sizes[k + 1]);
                if (!header.ok()) {
                    line.status = QStringLiteral("would-fail");
                    line.reason = header.error.detail;
                } else if (setName.isEmpty()) {
                    line.status = QStringLiteral("would-fail");
                    line.reason = QStringLiteral("unusable output size");
                } else if (names.contains(setName)) {
                    line.status = QStringLiteral("would-fail");
                    line.output = setName;
                    line.reason = QStringLiteral("another output of the same source has this name");
                } else {
                    line = Plan(setName, j.existing, planned);
                    names << setName;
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
