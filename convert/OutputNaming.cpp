#include "convert/OutputNaming.h"

#include "imaging/Formats.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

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

QString OutputBaseName(const QString& sourcePath, const NamingOptions& naming) {
    QString name = BuildOutputName(sourcePath, QString(), kSourceFormatIndex, naming);
    if (name.isEmpty()) return {};
    name.remove(0, 1); // the separator before it
    name.chop(OutputExtension(sourcePath, kSourceFormatIndex).size());
    return name;
}

QString OutputExtension(const QString& sourcePath, int formatIndex) {
    if (formatIndex != kSourceFormatIndex) return ExtensionOf(formatIndex);
    // The source's own format keeps its extension as the source writes it.
    const QString name = sourcePath.mid(FileNameStart(sourcePath));
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 ? name.mid(dot) : QString();
}

namespace {

struct FieldName {
    const char* word;
    SetNameTemplate::Field field;
};
constexpr FieldName kFields[] = {
    {"name", SetNameTemplate::Field::Name},
    {"width", SetNameTemplate::Field::Width},
    {"height", SetNameTemplate::Field::Height},
    {"ext", SetNameTemplate::Field::Extension},
};

QString FieldList() {
    QStringList words;
    for (const FieldName& f : kFields)
        words << QLatin1Char('{') + QLatin1String(f.word) + QLatin1Char('}');
    return words.join(QStringLiteral(", "));
}

} // namespace

std::optional<SetNameTemplate> SetNameTemplate::Parse(const QString& text, QString* error) {
    auto refuse = [error](const QString& why) {
        if (error) *error = why;
        return std::nullopt;
    };
    if (text.isEmpty()) return refuse(QStringLiteral("the name template is empty"));
    if (HoldsSeparator(text))
        return refuse(QStringLiteral("the name template \"%1\" would place files outside the "
                                     "output folder: it must not contain \"/\"")
                          .arg(text));
    SetNameTemplate t;
    t.text_ = text;
    QString literal;
    auto flush = [&] {
        if (literal.isEmpty()) return;
        t.pieces_.push_back({literal});
        literal.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('}')) {
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('}')) {
                literal += c;
                ++i;
                continue;
            }
            return refuse(QStringLiteral("the name template \"%1\" has a \"}\" without its "
                                         "\"{\" (write \"}}\" for a brace)")
                              .arg(text));
        }
        if (c != QLatin1Char('{')) {
            literal += c;
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == QLatin1Char('{')) {
            literal += c;
            ++i;
            continue;
        }
        const qsizetype close = text.indexOf(QLatin1Char('}'), i + 1);
        if (close < 0)
            return refuse(QStringLiteral("the name template \"%1\" has a \"{\" that is not "
                                         "closed (write \"{{\" for a brace)")
                              .arg(text));
        const QString word = text.mid(i + 1, close - i - 1);
        const qsizetype colon = word.indexOf(QLatin1Char(':'));
        const QString key = colon >= 0 ? word.left(colon) : word;
        const FieldName* found = nullptr;
        for (const FieldName& f : kFields)
            if (key == QLatin1String(f.word)) found = &f;
        if (!found)
            return refuse(QStringLiteral("the name template \"%1\" names the unknown field "
                                         "{%2}; it knows %3")
                              .arg(text, word, FieldList()));
        if (colon >= 0)
            return refuse(QStringLiteral("the name template \"%1\": {%2} takes no format after "
                                         "a colon")
                              .arg(text, key));
        flush();
        Piece piece;
        piece.isField = true;
        piece.field = found->field;
        t.pieces_.push_back(piece);
        i = close;
    }
    flush();
    return t;
}

QString SetNameTemplate::Expand(const Values& values) const {
    QString out;
    for (const Piece& p : pieces_) {
        if (!p.isField) {
            out += p.literal;
            continue;
        }
        switch (p.field) {
        case Field::Name:
            out += values.name;
            break;
        case Field::Width:
            out += QString::number(values.size.width());
            break;
        case Field::Height:
            out += QString::number(values.size.height());
            break;
        case Field::Extension:
            out += values.extension.startsWith(QLatin1Char('.')) ? values.extension.mid(1)
                                                                 : values.extension;
            break;
        }
    }
    if (!Uses(Field::Extension)) out += values.extension;
    return out;
}

bool SetNameTemplate::Uses(Field field) const {
    for (const Piece& p : pieces_)
        if (p.isField && p.field == field) return true;
    return false;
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
