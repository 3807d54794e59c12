#pragma once

#include "job/Job.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace pixolt {

// Presets are job files kept under a name: NAME.json in one folder, which
// the window lists in its preset box and the converter runs by name
// (`--preset NAME`), one file each so that a preset can be copied, mailed or
// edited like any job file.

// The folder of the user's presets: "presets" beside the settings file (on
// Linux $XDG_CONFIG_HOME/Quorna Software/presets, ~/.config/... when unset).
QString PresetFolder();

// Why a text cannot name a preset: its name is a file's name in the presets
// folder, and must stay inside it, be visible there and be one any file
// system takes.
enum class PresetNameProblem {
    None,
    Empty,      // nothing, or only blanks
    Separator,  // "/" or "\": it would name another folder
    LeadingDot, // hidden, or "." and ".."
    Control,    // a control character (a line break, a tab, NUL)
    TooLong,    // the file's name beyond what a file system keeps
};
PresetNameProblem CheckPresetName(const QString& name);
// The problem in English, for the converter.
QString PresetNameProblemText(PresetNameProblem problem);

// What went wrong with a preset.
struct PresetError {
    enum Kind {
        None,
        BadName, // `name` says why
        Exists,  // another preset has the name asked for
        Missing, // no preset of that name
        Failed,  // the file could not be read, written, renamed or removed
    };
    Kind kind = None;
    PresetNameProblem name = PresetNameProblem::None;
    // For Failed: the file and the system's or the job file's reason (English).
    QString detail;
};

// The presets of one folder.
class PresetStore {
public:
    explicit PresetStore(QString folder = PresetFolder());

    const QString& Folder() const { return folder_; }
    // The file of a preset (which may not exist).
    QString PathOf(const QString& name) const;

    // The presets there in natural order (b2 before b10); files whose names
    // could not have been given here (hidden ones) are left out.
    QStringList Names() const;
    bool Exists(const QString& name) const;

    // The job a preset holds, over `base` as a job file is read.
    std::optional<Job> Read(const QString& name, const Job& base, PresetError* error) const;
    // Writes a preset, replacing one of that name; the folder is made when
    // missing, and the file is replaced only once complete.
    bool Save(const QString& name, const Job& job, PresetError* error) const;
    // Gives a preset another name; never over another preset.
    bool Rename(const QString& from, const QString& to, PresetError* error) const;
    bool Remove(const QString& name, PresetError* error) const;

private:
    QString folder_;
};

} // namespace pixolt
