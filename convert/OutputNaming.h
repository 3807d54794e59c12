#pragma once

#include "convert/NameTemplate.h"

#include <QSize>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace pixolt {

// How output files are named: the renaming settings of the settings dialog.
struct NamingOptions {
    int fileNameMode = 2;        // 0 text before the name, 1 text after it, other: no change
    QString replaceName;         // the replacement for the whole name
    QString nameText;            // the text added before or after
    bool changeFileName = false; // replace the whole name
    // A name template (convert/NameTemplate.h); when given, it names the
    // files and the rules above rest. Empty: no template.
    QString nameTemplate = {};
    bool operator==(const NamingOptions&) const = default;
};

// The output path of a source: the folder, the platform's separator, the
// source's file name without its extension (or the replacement name), with the
// added text before or after it after one blank, and the extension of output
// format `formatIndex` (for the source's own format, the source's extension
// as it is written, letter case and all). The folder is taken as it stands, so a folder that
// ends in a separator gives two in a row, which names the same place.
QString BuildOutputName(const QString& sourcePath, const QString& folder, int formatIndex,
                        const NamingOptions& naming);

// The same with the facts a name template takes (the source's number in the
// run, the output's size, its date and camera); without a template the facts
// are not read. Empty, with the reason in `problem`, when the template gives
// this source no usable name (nothing, "..", a separator) or is refused.
QString BuildOutputName(const QString& sourcePath, const QString& folder, int formatIndex,
                        const NamingOptions& naming, const NameFacts& facts,
                        NameTemplateProblem* problem);

// What a name needs beyond the source's path: the template's facts.
struct NameNeeds {
    bool size = false;  // the output's size: known once the row is rendered
    bool photo = false; // the capture time or camera: the source's EXIF
    bool date = false;  // a date: at least the source's modification time
};
NameNeeds NeedsOf(const NamingOptions& naming);

// The two parts of that name: the base (the source's name without its
// extension, with the renaming settings or the name template applied; the
// template takes only what the path gives) and the extension with its
// dot (empty for the source's own format when the source has none).
QString OutputBaseName(const QString& sourcePath, const NamingOptions& naming);
QString OutputExtension(const QString& sourcePath, int formatIndex);

// The name of one output of a set (its own small template, apart from
// the job's name template of convert/NameTemplate.h), from a template such as "{name}-{width}w"
// or "{name}-{width}x{height}.{ext}". Its fields:
//   {name}    the output's base name (OutputBaseName)
//   {width}   the width of the picture written, in pixels
//   {height}  its height
//   {ext}     the extension without its dot
// "{{" and "}}" stand for a brace. A template without {ext} gets the
// extension (with its dot) at its end. The fields are one table, so that
// more of them (dates, numbers) and a format after a colon ("{n:03}") can
// come without changing how a template is read; a colon is refused for now.
class SetNameTemplate {
public:
    enum class Field { Name, Width, Height, Extension };
    struct Values {
        QString name;
        QSize size;
        QString extension; // with its dot, as OutputExtension gives it
    };

    // The template `text`, or nothing with the reason (English) in `error`:
    // an empty template, an unknown field, an unclosed brace, a separator
    // (the name would leave the output folder).
    static std::optional<SetNameTemplate> Parse(const QString& text, QString* error);

    QString Expand(const Values& values) const;
    bool Uses(Field field) const;
    const QString& Text() const { return text_; }

private:
    struct Piece {
        QString literal; // used when `isField` is false
        Field field = Field::Name;
        bool isField = false;
    };
    QString text_;
    std::vector<Piece> pieces_;
};

// The template every output of a set is named with unless it says otherwise.
inline constexpr const char* kDefaultSetName = "{name}-{width}w";

// Whether something that is not a folder is there under `path`; a link counts
// when its target exists. A folder of that name counts as free: writing to it
// then fails and is reported.
bool OutputFileExists(const QString& path);

// The first of path_new_1.ext, path_new_2.ext, ... (the number goes before
// the extension's dot, at the end of a name without one) under which no file
// exists.
QString NewNumberedName(const QString& outputPath);
// The same with `taken` telling which names are taken besides existing files.
QString NewNumberedName(const QString& outputPath,
                        const std::function<bool(const QString&)>& taken);

// A renaming setting that would write outside the output folder: a
// replacement name or an added text that holds a path separator (or a NUL,
// which no file name holds), or a name template that is refused (with its
// reason). Only texts in use are checked: with a template, only it.
struct NamingProblem {
    enum Kind { None, ReplaceName, AddedText, Template };
    Kind kind = None;
    QString text;                    // the offending text
    NameTemplateProblem reason = {}; // for Template
    explicit operator bool() const { return kind != None; }
};
NamingProblem CheckNaming(const NamingOptions& naming);

} // namespace pixolt
