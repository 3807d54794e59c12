#include "cli/DryRun.h"

#include "convert/OutputNaming.h"
#include "convert/TargetSize.h"
#include "imaging/Decode.h"
#include "lang/Language.h"

#include <QSet>

namespace pixolt::cli {

namespace {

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
    for (const CliSource& source : job.sources.Sources()) {
        RowReport row;
        row.source = source.text;
        if (source.undecodable) row.sourceBytes = source.bytes;
        NameFacts facts;
        QString reason;
        NameTemplateProblem refused;
        const QString name =
            PlanFacts(job.job, source, facts, &reason)
                ? BuildOutputName(source.path, OutputFolderFor(job.job, source),
                                  job.job.formatIndex, job.job.naming, facts, &refused)
                : QString();
        if (refused) reason = refused.Text(kEnglish);
        if (name.isEmpty()) {
            row.status = QStringLiteral("would-fail");
            row.reason = reason;
            plan.push_back(row);
            continue;
        }
        const auto taken = [&planned](const QString& n) { return planned.contains(n); };
        row.status = QStringLiteral("would-write");
        row.output = name;
        if (planned.contains(name)) {
            // An earlier source of this run writes that name: never an
            // existing file to skip or overwrite, a numbered name instead.
            row.clash = name;
            row.output = NewNumberedName(name, taken);
        } else if (OutputFileExists(name) && job.job.existing == Skip) {
            row.status = QStringLiteral("would-skip");
            row.reason = QStringLiteral("exists");
        } else if (OutputFileExists(name) && job.job.existing == RenameAll) {
            row.output = NewNumberedName(name, taken);
        }
        if (row.status == QLatin1String("would-write")) planned.insert(row.output);
        plan.push_back(row);
    }
    return plan;
}

} // namespace pixolt::cli
