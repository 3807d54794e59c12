#pragma once

#include "platform/FolderWalk.h"

#include <QString>
#include <QStringList>

#include <array>
#include <atomic>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

namespace pixolt {

// What one row of the image list shows. Every command opens the file by
// `path`, the absolute path as the user chose it.
struct ListRow {
    QString name;       // file name without folder
    QString sizeText;   // FileSizeText
    QString path;       // absolute path
    QString dimensions; // "<width>x<height>"
    QString typeText;   // FileTypeDescription
    QString timeText;   // FileTimeText of the last write
    QString attrText;   // FileAttrText
    QString iconName;
    QString genericIconName;

    // The six information columns after the name, in column order.
    std::array<QString, 6> Columns() const {
        return {sizeText, path, dimensions, typeText, timeText, attrText};
    }
};

struct RowReadResult {
    enum Status { Added, NotFound, Unreadable };
    Status status = NotFound;
    ListRow row;
    // Why an Unreadable file was not added: a catalogue key, and a library's
    // own words (English) where there are any.
    std::string_view reasonKey;
    QString error;
};

// Reads everything a row shows. The pixel size comes from the image header
// alone; no pixel is decoded. A path that names nothing gives NotFound,
// unless it holds U+FFFD (a name decoded from bytes that were no UTF-8, which
// its text cannot reach: Unreadable, FailBadNameLng); a folder, a special file
// (a pipe, a device: never opened, as opening one may wait forever), or a file
// whose header cannot be read, gives Unreadable.
RowReadResult ReadListRow(const QString& path);

// The supported regular files of a folder, as absolute paths, each folder's
// by name in natural order (b2 before b10; FolderWalk's order). With `Subfolders::Include` each
// subfolder follows its parent's files, depth first (FolderWalk's rules: links
// to folders are not entered, a folder met twice is passed over). Names that
// are not valid in the file-name encoding (UTF-8) cannot be opened by their
// decoded form; those named like images go to `badNames` when given (a
// subfolder so named is not entered and goes there too).
QStringList FolderImageFiles(const QString& folder, QStringList* badNames = nullptr,
                             Subfolders subfolders = Subfolders::Skip);

// Reads the rows of a folder's supported files, in order, calling `onRow` for
// each on the calling thread; stops early when `cancel` becomes true. A name
// that is not valid in the file-name encoding comes last, as an Unreadable
// row saying so.
void ScanFolder(const QString& folder, const std::function<void(const RowReadResult&)>& onRow,
                const std::atomic<bool>& cancel, Subfolders subfolders = Subfolders::Skip);

// How many ScanFolder calls are under way in the process.
int FolderScansRunning();

// A file the add dialog may hand to the list: everything but the two metafile
// extensions, compared exactly as spelled (their upper-case forms pass).
bool DialogFileAccepted(const QString& path);

// The add dialog's file types, in the dialog's own filter syntax.
QString OpenPictureFilter();

// A file an add command could not add, and why.
struct SkippedFile {
    QString path;
    std::string_view reasonKey; // a catalogue key
    QString detail;             // a library's own words (English), shown in English only
};

// The one message after an add command that skipped files: a lead sentence,
// then one line per file with its path and the reason, at most `maxLines` of
// them and a last line saying how many more there are.
QString SkippedFilesText(const std::vector<SkippedFile>& files, int languageIndex,
                         int maxLines = 20);

// Width and height of a dimensions text: the parts before and after the first
// "x"; a text without "x" gives the whole text for both.
std::pair<QString, QString> SplitDimensions(const QString& dimensions);

// The properties window's nine rows: name text and value.
std::array<std::pair<QString, QString>, 9> PropertyRows(const ListRow& row, int languageIndex);

} // namespace pixolt
