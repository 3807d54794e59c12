#include "job/Presets.h"

#include "job/JobFile.h"
#include "platform/NaturalOrder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <algorithm>

namespace pixolt {

namespace {

const QString kExtension = QStringLiteral(".json");

// Most file systems keep 255 bytes of a name; the extension takes five.
constexpr qsizetype kMaxNameBytes = 255 - 5;

bool Fail(PresetError* error, PresetError::Kind kind, QString detail = {},
          PresetNameProblem name = PresetNameProblem::None) {
    if (error) *error = {kind, name, std::move(detail)};
    return false;
}

bool NameRefused(const QString& name, PresetError* error) {
    const PresetNameProblem problem = CheckPresetName(name);
    if (problem == PresetNameProblem::None) return false;
    Fail(error, PresetError::BadName, {}, problem);
    return true;
}

} // namespace

QString PresetFolder() {
    // The settings file's own place, wherever the platform and the
    // environment put it; asking for its name writes nothing.
#ifdef Q_OS_WIN
    // There the settings are a registry key, not a file: the presets go
    // where the platform keeps the user's configuration files.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Quorna Software/presets");
#else
    const QSettings settings(QSettings::NativeFormat, QSettings::UserScope,
                             QStringLiteral("Quorna Software"), QStringLiteral("PixoltX"));
    return QFileInfo(settings.fileName()).absolutePath() + QStringLiteral("/presets");
#endif
}

PresetNameProblem CheckPresetName(const QString& name) {
    if (name.trimmed().isEmpty()) return PresetNameProblem::Empty;
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return PresetNameProblem::Separator;
    if (name.startsWith(QLatin1Char('.'))) return PresetNameProblem::LeadingDot;
    if (std::any_of(name.begin(), name.end(),
                    [](QChar c) { return c.category() == QChar::Other_Control; }))
        return PresetNameProblem::Control;
    if (QFile::encodeName(name).size() > kMaxNameBytes) return PresetNameProblem::TooLong;
    return PresetNameProblem::None;
}

QString PresetNameProblemText(PresetNameProblem problem) {
    switch (problem) {
    case PresetNameProblem::None:
        return {};
    case PresetNameProblem::Empty:
        return QStringLiteral("a preset needs a name");
    case PresetNameProblem::Separator:
        return QStringLiteral("a preset's name cannot hold / or \\");
    case PresetNameProblem::LeadingDot:
        return QStringLiteral("a preset's name cannot start with a dot");
    case PresetNameProblem::Control:
        return QStringLiteral("a preset's name cannot hold control characters");
    case PresetNameProblem::TooLong:
        return QStringLiteral("a preset's name is too long for a file name");
    }
    return {};
}

PresetStore::PresetStore(QString folder) : folder_(std::move(folder)) {}

QString PresetStore::PathOf(const QString& name) const {
    return folder_ + QLatin1Char('/') + name + kExtension;
}

QStringList PresetStore::Names() const {
    QStringList names;
    const QFileInfoList files =
        QDir(folder_).entryInfoList({QStringLiteral("*.json")}, QDir::Files | QDir::Readable);
    for (const QFileInfo& f : files) {
        const QString name = f.fileName().chopped(kExtension.size());
        if (CheckPresetName(name) == PresetNameProblem::None) names << name;
    }
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return NaturalCompare(a, b) < 0; });
    return names;
}

bool PresetStore::Exists(const QString& name) const {
    return CheckPresetName(name) == PresetNameProblem::None && QFileInfo(PathOf(name)).isFile();
}

std::optional<Job> PresetStore::Read(const QString& name, const Job& base,
                                     PresetError* error) const {
    if (NameRefused(name, error)) return std::nullopt;
    if (!Exists(name)) {
        Fail(error, PresetError::Missing, PathOf(name));
        return std::nullopt;
    }
    QString reason;
    std::optional<Job> job = ReadJobFile(PathOf(name), base, &reason);
    if (!job) Fail(error, PresetError::Failed, reason);
    return job;
}

bool PresetStore::Save(const QString& name, const Job& job, PresetError* error) const {
    if (NameRefused(name, error)) return false;
    if (!QDir().mkpath(folder_))
        return Fail(error, PresetError::Failed, folder_ + QStringLiteral(": cannot be made"));
    QString reason;
    if (!WriteJobFile(PathOf(name), job, &reason)) return Fail(error, PresetError::Failed, reason);
    return true;
}

bool PresetStore::Rename(const QString& from, const QString& to, PresetError* error) const {
    if (NameRefused(from, error) || NameRefused(to, error)) return false;
    if (!Exists(from)) return Fail(error, PresetError::Missing, PathOf(from));
    if (from == to) return true;
    // Names that differ in letter case alone name one file where the file
    // system ignores case; the rename is then no clash.
    const bool sameFile =
        QFileInfo(PathOf(to)).exists() &&
        QFileInfo(PathOf(from)).canonicalFilePath() == QFileInfo(PathOf(to)).canonicalFilePath();
    if (QFileInfo::exists(PathOf(to)) && !sameFile)
        return Fail(error, PresetError::Exists, PathOf(to));
    QFile file(PathOf(from));
    if (!file.rename(PathOf(to)))
        return Fail(error, PresetError::Failed,
                    PathOf(from) + QStringLiteral(": ") + file.errorString());
    return true;
}

bool PresetStore::Remove(const QString& name, PresetError* error) const {
    if (NameRefused(name, error)) return false;
    if (!Exists(name)) return Fail(error, PresetError::Missing, PathOf(name));
    QFile file(PathOf(name));
    if (!file.remove())
        return Fail(error, PresetError::Failed,
                    PathOf(name) + QStringLiteral(": ") + file.errorString());
    return true;
}

} // namespace pixolt
