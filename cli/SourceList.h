#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QTemporaryDir;

namespace pixolt::cli {

// One image to convert, as the command line found it.
struct CliSource {
    QByteArray bytes; // the path in the file system's bytes, as given or found
    QString path;     // the path the converter opens
    QString text;     // the path as text, for messages and reports
    // The path below the folder argument it was found in; for a file given
    // by itself or in a list, the path as given. Shards hash it.
    QByteArray relative;
    QString subfolder; // under the output folder (--recursive); empty: the folder itself
    // The bytes are no text in the system's encoding: `path` is a link to the
    // file named in text, and `text` has U+FFFD for each byte that is none.
    bool undecodable = false;
    // Its place among all the sources given, from 1, counted before a shard
    // is taken: a name template's {n}, the same in every shard.
    int number = 0;
};

// Gathers the sources of a run. Names are kept as bytes: a name that is not
// text in the system's encoding (UTF-8) is read through a link in a private
// folder under a name that is, for the engine takes paths as text.
class SourceList {
public:
    // A file, or a folder whose supported image files are taken (and those
    // of its subfolders when `recursive`, not following links to folders and
    // leaving out `skipFolder`, the output folder).
    void Add(const QByteArray& argument, bool recursive, const QByteArray& skipFolder = {});
    const std::vector<CliSource>& Sources() const { return sources_; }
    // Keeps only the sources of shard `shard` of `shards`.
    void KeepShard(int shard, int shards);

private:
    CliSource Make(const QByteArray& bytes, const QByteArray& relative, const QString& subfolder);
    std::vector<CliSource> sources_;
    std::shared_ptr<QTemporaryDir> links_; // shared by copies of the list
    int linkCount_ = 0;
};

// The entries of a list file: one a line, or NUL-separated. Empty entries
// are left out. Nothing when the file cannot be read.
std::optional<std::vector<QByteArray>> ReadNameList(const QString& file, bool nulSeparated);

// The 64-bit FNV-1a hash of `bytes`; a source belongs to shard
// hash % shards.
quint64 Fnv1a(const QByteArray& bytes);

// "K/N" with N from 1 and K from 0 to N-1.
std::optional<std::pair<int, int>> ParseShard(const QString& text);

} // namespace pixolt::cli
