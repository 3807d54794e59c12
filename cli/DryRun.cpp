#include "cli/DryRun.h"

#include "convert/OutputNaming.h"

#include <QSet>

namespace pixolt::cli {

std::vector<RowReport> PlanRun(const CliJob& job) {
    std::vector<RowReport> plan;
    QSet<QString> planned;
    for (const CliSource& source : job.sources.Sources()) {
        RowReport row;
        row.source = source.text;
        if (source.undecodable) row.sourceBytes = source.bytes;
        const QString name = BuildOutputName(source.path, OutputFolderFor(job.job, source),
                                             job.job.formatIndex, job.job.naming);
        const bool exists = planned.contains(name) || OutputFileExists(name);
        row.status = QStringLiteral("would-write");
        row.output = name;
        if (exists && job.job.existing == Skip) {
            row.status = QStringLiteral("would-skip");
            row.reason = QStringLiteral("exists");
        } else if (exists && job.job.existing == RenameAll) {
            row.output =
                NewNumberedName(name, [&planned](const QString& n) { return planned.contains(n); });
        }
        if (row.status == QLatin1String("would-write")) planned.insert(row.output);
        plan.push_back(row);
    }
    return plan;
}

} // namespace pixolt::cli
