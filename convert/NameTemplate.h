#pragma once

#include "imaging/PhotoInfo.h"
#include "lang/Language.h"
#include "platform/FileTimes.h"

#include <QDate>
#include <QSize>
#include <QString>
#include <QTime>

#include <optional>
#include <vector>

namespace pixolt {

// Output names made from a template with fields, as "{date}_{camera}_{n:04}":
//
//   {name}    the source's file name without its extension
//   {ext}     the source's extension, without the dot
//   {n}       the source's number in the run, from 1; {n:04} pads it with
//             zeros to four digits
//   {date}    the capture time (EXIF DateTimeOriginal), else the file's
//             modification time, as kDefaultDateFormat; {date:FORMAT} in a
//             format of its own (the fields below)
//   {camera}  the camera's make and model, cleaned for a file name
//   {width}, {height}  the output's size in pixels
//   {folder}  the name of the folder that holds the source
//   {{ and }} a brace
//
// Date fields: %Y year, %y its last two digits, %m month, %d day, %H hour
// (00-23), %M minute, %S second, %j day of the year, %F for %Y-%m-%d, %%
// a percent sign. The output format's extension always follows the name.

inline constexpr char kDefaultDateFormat[] = "%Y-%m-%d_%H%M%S";

// What the fields of one source's name are made of.
struct NameFacts {
    QString sourcePath; // {name}, {ext}, {folder}
    int number = 1;     // {n}
    QSize size;         // {width}, {height}
    // {date}: a wall-clock time, the capture time as the camera's clock showed
    // it or the modification time in this computer's time zone; a null date
    // when there is none.
    QDate date;
    QTime time;
    QString camera; // {camera}, cleaned already (CameraName)
};

// What is read from a source for its name and its output's time: its photo
// facts (when asked for) and its modification time.
struct SourceFacts {
    PhotoFacts photo;
    bool photoRead = false; // `photo` was read (else it is empty for want of asking)
    std::optional<FileTime> modified;
};

// Reads the modification time, and with `photo` the capture time and
// camera, of the source `path`. Safe on any thread.
SourceFacts ReadSourceFacts(const QString& path, bool photo);

// Fills the date and camera of `facts` from what was read of the source.
void TakeSourceFacts(NameFacts& facts, const SourceFacts& read);

// The camera's name for a file name: the model, with the make before it
// unless the model starts with the make's first word ("Canon" "Canon EOS R6"
// gives "Canon EOS R6", "NIKON CORPORATION" "NIKON D750" gives "NIKON D750");
// blanks at the ends cut and runs of blanks made one, each character no file
// name on the common systems may hold replaced by "_", at most 64
// characters. Empty when both are.
QString CameraName(const QString& make, const QString& model);

// Why a template, or a name it gave, is refused.
struct NameTemplateProblem {
    enum Kind {
        None,
        UnknownField, // {what}: detail is the field
        NoFormat,     // a field that takes no ":" part was given one
        NumberFormat, // {n:...} is not {n:0W}
        DateFormat,   // {date:...} holds an unknown %-field: detail
        OpenBrace,    // a "{" without its "}"
        CloseBrace,   // a "}" without its "{"
        Character,    // a character no file name holds: detail
        Blank,        // the template, or the name it gave, names nothing
        Dots,         // the name is "." or "..", which lead out of the folder
    };
    Kind kind = None;
    QString detail;
    explicit operator bool() const { return kind != None; }
    // The reason in words, in a catalogue language.
    QString Text(int languageIndex) const;
    LangMessage Message() const;
};

class NameTemplate {
public:
    // The template `text`, or nothing with the reason in `problem`: an
    // unknown field, a brace without its partner, a character a file name
    // cannot hold (a path separator, NUL, a control character), a template of
    // nothing but blanks, or one that is only "." or "..".
    static std::optional<NameTemplate> Parse(const QString& text,
                                             NameTemplateProblem* problem = nullptr);

    bool UsesSize() const { return uses_ & kSize; }
    bool UsesDate() const { return uses_ & kDate; }
    bool UsesCamera() const { return uses_ & kCamera; }

    // The name, without the extension, for one source.
    QString Expand(const NameFacts& facts) const;

private:
    enum Field { Text, Name, Ext, Number, Date, Camera, Width, Height, Folder };
    enum Uses { kSize = 1, kDate = 2, kCamera = 4 };
    struct Part {
        Field field = Text;
        QString text;  // the text, or the date's format
        int width = 0; // {n}'s zero-padded width
    };
    std::vector<Part> parts_;
    int uses_ = 0;
};

// A name a template gave for one source, `base` before the extension
// `extension` (with its dot): refused when it names nothing (empty or only
// blanks), is "." or "..", or holds a separator or NUL.
NameTemplateProblem CheckExpandedName(const QString& base, const QString& extension);

// A date as a %-format states it; the format is taken to be one Parse
// accepted.
QString FormatNameDate(const QString& format, QDate date, QTime time);

} // namespace pixolt
