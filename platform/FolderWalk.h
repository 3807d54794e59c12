#pragma once

#include <QByteArray>

#include <set>
#include <utility>
#include <vector>

namespace pixolt {

// Whether a folder walk also enters the folder's subfolders.
enum class Subfolders { Skip, Include };

// One name a walk found in a folder: a regular file (a link to one counts,
// as the file it names; a pipe, a socket or a device never does, as opening
// one may wait forever), or with Subfolders::Include a subfolder to enter
// (never a link to one, so that links cannot make a walk endless).
struct FolderEntry {
    QByteArray name; // in the file system's bytes
    bool folder = false;
    // The bytes are no text in the file-name encoding (not valid UTF-8): the
    // entry can be reached by its bytes only, not by a decoded text.
    bool undecodable = false;
};

// One folder of a walk and what it holds, hidden names included.
struct FolderListing {
    QByteArray path;     // the walk's folder as given, joined with `relative`
    QByteArray relative; // below the walk's folder; empty for the folder itself
    // By name in natural order (b2 before b10, see NaturalOrder.h), not in
    // the order the file system happens to list them: a walk stopped half
    // way has then taken the names before a point, as a person reads them.
    std::vector<FolderEntry> entries;
};

// Walks a folder tree depth first: each folder's listing, then each of its
// subfolders in the listing's order with everything below it. A folder met a second
// time (a bind mount of an ancestor, an excluded folder) is passed over, so
// the walk ends; the walk's own folder is always listed. A folder that cannot
// be read is passed over too.
class FolderWalk {
public:
    FolderWalk(const QByteArray& folder, Subfolders subfolders);
    FolderWalk(const FolderWalk&) = delete;
    FolderWalk& operator=(const FolderWalk&) = delete;

    // Keeps the walk out of `folder` and everything below it wherever it
    // meets it (the output folder of a run inside its sources). Nothing when
    // `folder` is not there.
    void Exclude(const QByteArray& folder);

    // The next folder's listing; null when the walk is over. The folders
    // still among its entries when Next is called again are those entered,
    // so a caller keeps the walk out of one by erasing it.
    FolderListing* Next();

private:
    bool FirstVisit(quint64 device, quint64 inode);

    QByteArray root_;
    Subfolders subfolders_;
    bool started_ = false;
    std::vector<QByteArray> pending_; // relative paths still to list, the next last
    FolderListing current_;
    std::set<std::pair<quint64, quint64>> seen_; // device and inode of each folder met
};

// `folder` and `name` with one '/' between them; `name` alone when `folder`
// is empty.
QByteArray JoinPath(const QByteArray& folder, const QByteArray& name);

// Whether `path` names a folder (a link to one counts).
bool IsFolder(const QByteArray& path);

} // namespace pixolt
