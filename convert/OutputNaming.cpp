#include "convert/OutputNaming.h"

#include "imaging/Formats.h"

#include <QDir>
#include <QFileInfo>

namespace pixolt {

namespace {

// Where the file name starts in a path: after the last separator.
qsizetype FileNameStart(const QString& path) {
    qsizetype cut = path.lastIndexOf(QLatin1Char('/'));
#ifdef Q_OS_WIN
    cut = std::max(cut, path.lastIndexOf(QLatin1Char('\\')));
#endif
    return cut + 1;
}

bool HoldsSeparator(const QString& text) {
    return text.contains(QLatin1Char('/')) || text.contains(QDir::separator()) ||
           text.contains(QChar(0));
}

} // namespace

QString BuildOutputName(const QString& sourcePath, const QString& folder, int formatIndex,
                        const NamingOptions& naming) {
    NameFacts facts;
    facts.sourcePath = sourcePath;
    return BuildOutputName(sourcePath, folder, formatIndex, naming, facts, nullptr);
}

QString BuildOutputName(const QString& sourcePath, const QString& folder, int formatIndex,
                        const NamingOptions& naming, const NameFacts& facts,
                        NameTemplateProblem* problem) {
    if (problem) *problem = {};
    QString base = sourcePath.mid(FileNameStart(sourcePath));
    const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
    // The source's own format keeps its extension as the source writes it.
    const QString extension = formatIndex != kSourceFormatIndex ? ExtensionOf(formatIndex)
                              : dot >= 0                        ? base.mid(dot)
                                                                : QString();
    if (dot >= 0) base.truncate(dot);

    if (!naming.nameTemplate.isEmpty()) {
        NameTemplateProblem refused;
        const std::optional<NameTemplate> t = NameTemplate::Parse(naming.nameTemplate, &refused);
        if (t) {
            NameFacts named = facts;
            if (named.sourcePath.isEmpty()) named.sourcePath = sourcePath;
            base = t->Expand(named);
            refused = CheckExpandedName(base, extension);
        }
        if (problem) *problem = refused;
        if (refused) return {};
        return folder + QDir::separator() + base + extension;
    }
    if (naming.changeFileName) base = naming.replaceName;
    if (naming.fileNameMode == 0)
        base = naming.nameText + QLatin1Char(' ') + base;
    else if (naming.fileNameMode == 1)
        base = base + QLatin1Char(' ') + naming.nameText;

    return folder + QDir::separator() + base + extension;
}

NameNeeds NeedsOf(const NamingOptions& naming) {
    NameNeeds needs;
    if (naming.nameTemplate.isEmpty()) return needs;
    if (const std::optional<NameTemplate> t = NameTemplate::Parse(naming.nameTemplate)) {
        needs.size = t->UsesSize();
        needs.photo = t->UsesDate() || t->UsesCamera();
        needs.date = t->UsesDate();
    }
    return needs;
}

bool OutputFileExists(const QString& path) {
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}

QString NewNumberedName(const QString& outputPath) {
    return NewNumberedName(outputPath, {});
}

QString NewNumberedName(const QString& outputPath,
                        const std::function<bool(const QString&)>& taken) {
    const qsizetype nameStart = FileNameStart(outputPath);
    qsizetype dot = outputPath.lastIndexOf(QLatin1Char('.'));
    if (dot < nameStart) dot = outputPath.size();
    const QString head = outputPath.left(dot);
    const QString tail = outputPath.mid(dot);
    for (quint64 n = 1;; ++n) {
        const QString candidate = head + QStringLiteral("_new_") + QString::number(n) + tail;
        if (!OutputFileExists(candidate) && !(taken && taken(candidate))) return candidate;
    }
}

NamingProblem CheckNaming(const NamingOptions& naming) {
    // Every name gets an extension, or the source's name around the added
    // text, so "." and ".." stay names within the folder: only a separator
    // leads out of it.
    if (!naming.nameTemplate.isEmpty()) {
        NamingProblem problem{NamingProblem::Template, naming.nameTemplate, {}};
        if (!NameTemplate::Parse(naming.nameTemplate, &problem.reason)) return problem;
        return {};
    }
    const auto unsafe = [](const QString& text) { return HoldsSeparator(text); };
    if (naming.changeFileName && unsafe(naming.replaceName))
        return {NamingProblem::ReplaceName, naming.replaceName};
    if ((naming.fileNameMode == 0 || naming.fileNameMode == 1) && unsafe(naming.nameText))
        return {NamingProblem::AddedText, naming.nameText};
    return {};
}

} // namespace pixolt
