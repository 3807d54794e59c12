#include "platform/FolderWalk.h"
#include "TestEnv.h"

#include <QFile>
#include <gtest/gtest.h>

#include <map>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace pixolt;

QT_BEGIN_NAMESPACE
inline void PrintTo(const QByteArray& bytes, std::ostream* os) {
    *os << '"' << bytes.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

// What a walk met: each entry by its path below the walk's folder.
struct Met {
    bool folder = false;
    bool undecodable = false;
};

std::map<QByteArray, Met> Walk(const QByteArray& root, Subfolders subfolders) {
    std::map<QByteArray, Met> met;
    FolderWalk walk(root, subfolders);
    while (const FolderListing* listing = walk.Next()) {
        EXPECT_EQ(listing->path,
                  listing->relative.isEmpty() ? root : JoinPath(root, listing->relative));
        for (const FolderEntry& entry : listing->entries)
            met[JoinPath(listing->relative, entry.name)] = {entry.folder, entry.undecodable};
    }
    return met;
}

// The folders a walk lists, in the order it lists them.
std::vector<QByteArray> Listed(FolderWalk& walk, const QByteArray& prune = {}) {
    std::vector<QByteArray> listed;
    while (FolderListing* listing = walk.Next()) {
        listed.push_back(listing->relative);
        std::erase_if(listing->entries, [&](const FolderEntry& e) { return e.name == prune; });
    }
    return listed;
}

void MakeFile(const QByteArray& path) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0) << path.constData();
    ::close(fd);
}

void MakeFolder(const QByteArray& path) {
    ASSERT_EQ(::mkdir(path.constData(), 0700), 0) << path.constData();
}

void MakeLink(const QByteArray& target, const QByteArray& link) {
    ASSERT_EQ(::symlink(target.constData(), link.constData()), 0) << link.constData();
}

} // namespace

// One tree with every kind of name, walked with and without subfolders.
TEST(FolderWalk, RegularFilesAndRealFoldersOnly) {
    const QByteArray root = QFile::encodeName(test::MakeTempDir());
    const auto at = [&](const char* relative) { return JoinPath(root, relative); };
    for (const char* folder : {"sub", "f\xf6lder", ".hiddendir"})
        MakeFolder(at(folder));
    for (const char* file : {"a.png", ".hidden.png", "notes.txt", "caf\xe9.png", "sub/b.png",
                             "f\xf6lder/c.png", ".hiddendir/d.png", "\xef\xbb\xbfmark.png"})
        MakeFile(at(file));
    MakeLink("a.png", at("link.png"));
    MakeLink("missing.png", at("broken.png"));
    MakeLink("loop2.png", at("loop1.png"));
    MakeLink("loop1.png", at("loop2.png"));
    MakeLink("sub", at("linkdir"));
    MakeLink(root, at("sub/up"));
    ASSERT_EQ(::mkfifo(at("pipe.png").constData(), 0600), 0);

    const struct Case {
        const char* path;
        bool withoutSubfolders; // listed by a walk of the folder alone
        bool withSubfolders;    // listed by a walk with its subfolders
        bool folder;
        bool undecodable; // the entry's own name
        const char* why;
    } cases[] = {
        {"a.png", true, true, false, false, "a regular file"},
        {".hidden.png", true, true, false, false, "hidden names too"},
        {"notes.txt", true, true, false, false, "any name: which to take is the caller's choice"},
        {"link.png", true, true, false, false, "a link to a file counts as the file"},
        {"broken.png", false, false, false, false, "a link to nothing"},
        {"loop1.png", false, false, false, false, "a loop of links names nothing"},
        {"pipe.png", false, false, false, false, "a pipe is no file to open"},
        {"caf\xe9.png", true, true, false, true, "a name that is no UTF-8, by its bytes"},
        {"\xef\xbb\xbfmark.png", true, true, false, false,
         "a byte-order mark at the start is text"},
        {"sub", false, true, true, false, "a folder, with subfolders"},
        {"sub/b.png", false, true, false, false, "in a folder entered"},
        {"sub/up", false, false, false, false, "a link to a folder is not followed"},
        {"sub/up/a.png", false, false, false, false, "so a loop of folder links ends"},
        {"linkdir", false, false, false, false, "a link to a folder is not followed"},
        {"linkdir/b.png", false, false, false, false, "nor its files listed twice"},
        {"f\xf6lder", false, true, true, true, "a folder named by no UTF-8"},
        {"f\xf6lder/c.png", false, true, false, false, "entered by its bytes"},
        {".hiddendir", false, true, true, false, "a hidden folder"},
        {".hiddendir/d.png", false, true, false, false, "entered too"},
    };
    for (const Subfolders subfolders : {Subfolders::Skip, Subfolders::Include}) {
        const bool include = subfolders == Subfolders::Include;
        SCOPED_TRACE(include ? "with subfolders" : "without subfolders");
        const std::map<QByteArray, Met> met = Walk(root, subfolders);
        size_t listed = 0;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.why);
            const auto it = met.find(c.path);
            const bool expected = include ? c.withSubfolders : c.withoutSubfolders;
            ASSERT_EQ(it != met.end(), expected) << c.path;
            if (!expected) continue;
            ++listed;
            EXPECT_EQ(it->second.folder, c.folder) << c.path;
            EXPECT_EQ(it->second.undecodable, c.undecodable) << c.path;
        }
        EXPECT_EQ(met.size(), listed); // nothing beside the names above
    }
}

// Each folder's whole subtree before its next sibling; a folder erased from
// a listing, or excluded, is not entered, while the walk's own folder is
// always listed.
TEST(FolderWalk, DepthFirstAndKeptOutOfFolders) {
    const QByteArray root = QFile::encodeName(test::MakeTempDir());
    for (const char* folder : {"a", "a/x", "a/x/deep", "b", "out", "out/inner"})
        MakeFolder(JoinPath(root, folder));

    FolderWalk all(root, Subfolders::Include);
    const std::vector<QByteArray> order = Listed(all);
    ASSERT_EQ(order.size(), 7u);
    EXPECT_EQ(order.front(), QByteArray());
    for (const QByteArray& folder : {QByteArray("a"), QByteArray("a/x"), QByteArray("out")}) {
        // The folders below `folder` follow it at once, all together.
        const auto first = std::find(order.begin(), order.end(), folder);
        ASSERT_NE(first, order.end()) << folder.constData();
        auto below = first + 1;
        while (below != order.end() && below->startsWith(folder + '/'))
            ++below;
        EXPECT_EQ(std::count_if(order.begin(), order.end(),
                                [&](const QByteArray& f) { return f.startsWith(folder + '/'); }),
                  below - first - 1)
            << folder.constData();
    }

    const struct {
        const char* what;
        QByteArray exclude; // empty: none
        QByteArray prune;   // a name erased from every listing
        std::vector<QByteArray> listed;
    } cases[] = {
        {"an excluded folder", JoinPath(root, "out"), {}, {"", "a", "a/x", "a/x/deep", "b"}},
        {"an erased folder", {}, "a", {"", "b", "out", "out/inner"}},
        {"the walk's own folder excluded", root, "x", {"", "a", "b", "out", "out/inner"}},
        {"an excluded folder that is not there",
         JoinPath(root, "none"),
         "a",
         {"", "b", "out", "out/inner"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FolderWalk walk(root, Subfolders::Include);
        if (!c.exclude.isEmpty()) walk.Exclude(c.exclude);
        std::vector<QByteArray> listed = Listed(walk, c.prune);
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(listed, c.listed);
    }

    // Without subfolders, the folder alone; a missing folder or a file, nothing.
    FolderWalk alone(root, Subfolders::Skip);
    EXPECT_EQ(Listed(alone), std::vector<QByteArray>{QByteArray()});
    MakeFile(JoinPath(root, "file.png"));
    for (const char* none : {"none", "file.png"}) {
        FolderWalk walk(JoinPath(root, none), Subfolders::Include);
        EXPECT_EQ(walk.Next(), nullptr) << none;
    }
}

// Whatever order the file system keeps (made here neither in order nor in
// reverse), a listing is by name in natural order, folders among the files,
// and the subfolders are entered in that order.
TEST(FolderWalk, ListingsAreInNaturalOrder) {
    const QByteArray root = QFile::encodeName(test::MakeTempDir());
    for (const char* folder : {"d10", "d9", "D1"})
        MakeFolder(JoinPath(root, folder));
    for (const char* file : {"b33.png", "b22.png", "b2.png", "B3.png", "b35.png", "b10.png",
                             "a.png", "d9/z.png", "d10/y.png", "d10/x.png"})
        MakeFile(JoinPath(root, file));

    FolderWalk walk(root, Subfolders::Include);
    std::vector<QByteArray> folders;
    std::vector<std::vector<QByteArray>> names;
    while (const FolderListing* listing = walk.Next()) {
        folders.push_back(listing->relative);
        names.emplace_back();
        for (const FolderEntry& entry : listing->entries)
            names.back().push_back(entry.name);
    }
    EXPECT_EQ(folders, (std::vector<QByteArray>{"", "D1", "d9", "d10"}));
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(names[0], (std::vector<QByteArray>{"a.png", "b2.png", "B3.png", "b10.png", "b22.png",
                                                 "b33.png", "b35.png", "D1", "d9", "d10"}));
    EXPECT_EQ(names[3], (std::vector<QByteArray>{"x.png", "y.png"}));
}
