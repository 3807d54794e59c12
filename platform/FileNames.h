#pragma once

#include <QByteArray>

#include <optional>

namespace pixolt {

// The steps on file names that writing an output and gathering sources take,
// one small call each. Paths are in the file system's bytes; the calls that
// can fail in a way the caller reports give 0 or the system's error number.

// Renames `from` to `to`, replacing a file there.
int RenameOver(const QByteArray& from, const QByteArray& to);

// Renames `from` to `to` unless `to` is taken (EEXIST). One step where the
// file system offers it; a hard link does the same where it does not.
int RenameWithoutReplacing(const QByteArray& from, const QByteArray& to);

// Removes the name `path` (a file); nothing when it is not there.
void RemoveName(const QByteArray& path);

// The permission bits of the file `path` names (a link is followed);
// nothing when it names none.
std::optional<unsigned> PermissionsOf(const QByteArray& path);

// Whether this process may write the file `path`: 0 or why not.
int CheckWritable(const QByteArray& path);

// A folder only this user may enter.
bool MakePrivateFolder(const QByteArray& path);

// Makes the folder `path` and every missing folder above it, as `mkdir -p`:
// 0 when it is there afterwards, or else why the first missing folder could
// not be made (EACCES below a folder this user may not write, ENOTDIR where
// a file stands in the path).
int MakeFolders(const QByteArray& path);

// The first part of `path` that is there (the path itself, or the nearest
// folder above it), by going up from the path; empty when none is.
QByteArray NearestExisting(const QByteArray& path);

// A symbolic link at `link` to `target`.
bool MakeSymbolicLink(const QByteArray& target, const QByteArray& link);

// The process's working folder; empty when it cannot be told.
QByteArray WorkingFolder();

} // namespace pixolt
