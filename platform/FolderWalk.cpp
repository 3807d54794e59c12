#include "platform/FolderWalk.h"

#include "platform/NaturalOrder.h"

#include <QByteArrayView>

#include <algorithm>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace pixolt {

namespace {

enum class Kind { Other, File, Folder };

// What an entry is, by the type the listing gives where it gives one, so
// that a large folder costs no look-up per plain file. A link counts as what
// it names when that is a file; a link to a folder is no folder to enter.
Kind KindOf(int dirFd, const dirent& entry) {
    struct stat st {};
    bool link = entry.d_type == DT_LNK;
    if (entry.d_type == DT_UNKNOWN) {
        if (::fstatat(dirFd, entry.d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) return Kind::Other;
        if (S_ISREG(st.st_mode)) return Kind::File;
        if (S_ISDIR(st.st_mode)) return Kind::Folder;
        link = S_ISLNK(st.st_mode);
    }
    if (entry.d_type == DT_REG) return Kind::File;
    if (entry.d_type == DT_DIR) return Kind::Folder;
    if (!link) return Kind::Other;
    // A broken link names nothing.
    if (::fstatat(dirFd, entry.d_name, &st, 0) != 0) return Kind::Other;
    return S_ISREG(st.st_mode) ? Kind::File : Kind::Other;
}

// By name in natural order (NaturalOrder.h), each name's key made once.
void SortByName(std::vector<FolderEntry>& entries) {
    std::vector<std::pair<NaturalKey, FolderEntry>> keyed;
    keyed.reserve(entries.size());
    for (FolderEntry& e : entries)
        keyed.emplace_back(MakeNaturalKey(e.name), std::move(e));
    std::sort(keyed.begin(), keyed.end(),
              [](const auto& x, const auto& y) { return NaturalKeyLess(x.first, y.first); });
    for (std::size_t i = 0; i < entries.size(); ++i)
        entries[i] = std::move(keyed[i].second);
}

} // namespace

FolderWalk::FolderWalk(const QByteArray& folder, Subfolders subfolders)
    : root_(folder), subfolders_(subfolders) {}

void FolderWalk::Exclude(const QByteArray& folder) {
    struct stat st {};
    if (::stat(folder.constData(), &st) == 0 && S_ISDIR(st.st_mode))
        seen_.insert({quint64(st.st_dev), quint64(st.st_ino)});
}

bool FolderWalk::FirstVisit(quint64 device, quint64 inode) {
    return seen_.insert({device, inode}).second;
}

FolderListing* FolderWalk::Next() {
    if (!started_) {
        started_ = true;
        pending_.push_back({});
    } else {
        // Reversed onto the stack, so that the first listed comes out first.
        for (auto it = current_.entries.rbegin(); it != current_.entries.rend(); ++it)
            if (it->folder) pending_.push_back(JoinPath(current_.relative, it->name));
    }
    current_ = FolderListing();
    while (!pending_.empty()) {
        const QByteArray relative = std::move(pending_.back());
        pending_.pop_back();
        const QByteArray path = relative.isEmpty() ? root_ : JoinPath(root_, relative);
        DIR* dir = ::opendir(path.constData());
        if (!dir) continue;
        const int fd = ::dirfd(dir);
        struct stat own {};
        const bool metBefore =
            ::fstat(fd, &own) == 0 && !FirstVisit(quint64(own.st_dev), quint64(own.st_ino));
        // The walk's own folder is listed even when it was excluded.
        if (metBefore && !relative.isEmpty()) {
            ::closedir(dir);
            continue;
        }
        current_.path = path;
        current_.relative = relative;
        while (const dirent* entry = ::readdir(dir)) {
            const QByteArray name(entry->d_name);
            if (name == "." || name == "..") continue;
            const Kind kind = KindOf(fd, *entry);
            if (kind == Kind::Other) continue;
            if (kind == Kind::Folder && subfolders_ == Subfolders::Skip) continue;
            current_.entries.push_back(
                {name, kind == Kind::Folder, !QByteArrayView(name).isValidUtf8()});
        }
        ::closedir(dir);
        SortByName(current_.entries);
        return &current_;
    }
    return nullptr;
}

QByteArray JoinPath(const QByteArray& folder, const QByteArray& name) {
    if (folder.isEmpty()) return name;
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

bool IsFolder(const QByteArray& path) {
    struct stat st {};
    return ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace pixolt
