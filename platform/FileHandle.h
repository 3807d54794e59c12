#pragma once

#include <QByteArray>

namespace pixolt {

// The steps on open files that reading a source and writing an output take,
// one small call each. Paths are in the file system's bytes; a handle is the
// system's file descriptor. Each gives 0 or the system's error number.

// Why OpenRegularForReading gave no handle.
enum class ReadRefusal { None, CannotOpen, Folder, NotRegular };

struct ReadHandle {
    int handle = -1;
    ReadRefusal refusal = ReadRefusal::None;
    int systemError = 0; // for CannotOpen
};

// Opens `path` for reading when it is a regular file (a link is followed). A
// pipe, socket or device is refused without waiting: opening a pipe for
// reading would wait for a writer that may never come. The handle reads
// blocking, as any file.
ReadHandle OpenRegularForReading(const QByteArray& path);

// The permissions a new file gets: everything the process's umask allows
// (read out without changing it for the other threads).
unsigned NewFileMode();

// A file without a name in `folder`, open for writing with `mode`, so that a
// run killed while writing leaves nothing behind. Not every file system has
// them (network ones): then 0 with `handle` left at -1.
int OpenUnnamedFile(const QByteArray& folder, unsigned mode, int& handle);

// Gives the unnamed file open as `handle` the name `target`; EEXIST when the
// name is taken.
int NameUnnamedFile(int handle, const QByteArray& target);

// A new file named after `pattern`, whose last six characters ("XXXXXX") are
// replaced by the name taken, open for writing.
int MakeTempFile(QByteArray& pattern, int& handle);

int SetHandleMode(int handle, unsigned mode);

// Writes all of `data`, as many calls as it takes.
int WriteAll(int handle, const QByteArray& data);

int CloseHandle(int handle);

} // namespace pixolt
