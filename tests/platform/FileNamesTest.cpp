#include "platform/FileNames.h"
#include "TestEnv.h"

#include <QFile>
#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>

using namespace pixolt;

// mkdir -p: every missing folder is made, those there are passed, and a file
// in the way or a folder that cannot be made gives the system's reason.
TEST(FileNames, MakeFoldersSaysWhyAFolderCannotBeMade) {
    const QByteArray root = QFile::encodeName(test::MakeTempDir());
    test::WriteBytes(QFile::decodeName(root + "/file"), "x");
    const struct {
        const char* path;
        int error;
        const char* nearest; // what NearestExisting finds, below root
    } cases[] = {
        {"", 0, ""},
        {"/a/b/c", 0, ""},
        {"/a/b/c", 0, "/a/b/c"}, // there now
        {"/a/b/c/", 0, "/a/b/c/"},
        {"/a//d", 0, "/a/"},
        {"/file", ENOTDIR, "/file"},
        {"/file/sub", ENOTDIR, "/file"},
    };
    for (const auto& c : cases) {
        const QByteArray path = root + c.path;
        EXPECT_EQ(NearestExisting(path), root + c.nearest) << c.path;
        EXPECT_EQ(MakeFolders(path), c.error) << c.path;
    }
    struct stat st {};
    EXPECT_EQ(::stat((root + "/a/d").constData(), &st), 0);
    EXPECT_EQ(MakeFolders({}), ENOENT);
    EXPECT_EQ(NearestExisting("no-such-folder-here/x"), ".");

    ASSERT_EQ(::chmod(root.constData(), 0555), 0);
    const int locked = MakeFolders(root + "/new/deeper");
    ::chmod(root.constData(), 0755);
    // A process that may write anywhere (root) makes it; any other is refused.
    if (locked != 0) {
        EXPECT_EQ(locked, EACCES);
    }
}
