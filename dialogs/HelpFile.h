#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

class QIODevice;

namespace pixolt {

class Desktop;

inline constexpr const char* kHelpFileName = "help.chm";
// The folder that holds the same help as plain HTML pages, one subfolder per
// language, for desktops without a CHM viewer.
inline constexpr const char* kHelpHtmlFolder = "help-html";
inline constexpr qint64 kDigestBlockSize = 4096;

// MD5 of everything the device gives from its position to its end, read in
// blocks of kDigestBlockSize bytes, written as 32 upper-case hexadecimal
// digits. Nothing when a read fails; the device's error text goes to *error.
std::optional<QString> HelpDigest(QIODevice& device, QString* error = nullptr);

// The digest of the help file that was built together with this program.
QString ExpectedHelpDigest();

// The folders searched for help.chm, in this order: the executable's own
// folder (a build or a portable copy), the installed data folder, and the
// current folder.
struct HelpLocations {
    QString executableDir;
    QString installedDir;
    QString currentDir;
};
HelpLocations DefaultHelpLocations();

// The candidate paths of help.chm, in search order, without repeats.
QStringList HelpFileCandidates(const HelpLocations& where);

enum class HelpCheck {
    Missing,    // no help.chm in any of the folders
    Altered,    // found, but its digest is not the expected one
    Unreadable, // found, but it could not be read
    Verified,   // found with the expected digest
};

struct HelpCheckResult {
    HelpCheck status = HelpCheck::Missing;
    QString path;  // the file that was verified (or the last one looked at)
    QString error; // the system's reason, for Unreadable
};

// Takes the first candidate that exists and carries the expected digest;
// a file with another digest is passed over silently. Unreadable is reported
// only when no candidate could be verified.
HelpCheckResult FindVerifiedHelp(const HelpLocations& where, const QString& expectedDigest);

// Whether the desktop has a program for CHM files.
enum class ChmViewer { Present, Absent, Unknown };

class ChmViewerProbe {
public:
    virtual ~ChmViewerProbe() = default;
    virtual ChmViewer Query() = 0;
};

// Asks xdg-mime for the default application of the CHM types (the one the
// MIME database gives for ".chm" and the registered name); a named desktop
// file means a viewer exists. Where xdg-mime cannot be run at all the answer
// is Unknown and the desktop is left to decide.
class XdgChmViewerProbe : public ChmViewerProbe {
public:
    ChmViewer Query() override;
};

// True when the output of "xdg-mime query default" names a desktop file.
bool NamesDesktopFile(const QByteArray& xdgMimeOutput);

// What each file of the HTML help digests to (as HelpDigest writes it), by
// its path inside the HTML folder with forward slashes.
using HtmlHelpDigests = QMap<QString, QString>;

// The digests of the HTML help that was built together with this program.
HtmlHelpDigests ExpectedHtmlHelpDigests();

// The HTML folders searched, in this order: beside the executable, then in
// the installed data folder, without repeats. Never the current folder: any
// folder can be current, and pages planted beside a genuine help.chm there
// would be opened as the program's own.
QStringList HtmlHelpFolders(const HelpLocations& where);

// The HTML start page of the help for a language index (1 English, every
// other index Russian) in the first folder where every expected file is
// present with its expected digest, since a page's links lead to the others;
// empty when there is no such folder.
QString HelpHtmlPage(const HelpLocations& where, int languageIndex,
                     const HtmlHelpDigests& expected);

enum class HelpOpened { Nothing, Chm, Html };

struct HelpOpenResult {
    HelpCheckResult check;
    HelpOpened opened = HelpOpened::Nothing;
};

// Opens the help: nothing unless a help.chm with the expected digest is
// found. With a CHM viewer (or when that cannot be told) the CHM file is
// handed to the desktop; without one, or when the desktop refuses it, the
// verified HTML pages in the language are opened in the browser.
HelpOpenResult OpenHelpFile(const HelpLocations& where, const QString& expectedDigest,
                            const HtmlHelpDigests& htmlDigests, int languageIndex,
                            ChmViewerProbe& probe, Desktop& opener);

} // namespace pixolt
