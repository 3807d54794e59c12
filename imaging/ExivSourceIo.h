#pragma once

// exiv2's file access for reading a source's photo information. exiv2 maps
// some files into memory whole (TIFF and the raw formats built on it) and
// parses the mapping; a source that becomes shorter meanwhile (a file still
// being copied) would end the whole process with SIGBUS where the parser
// touches a page past the new end. This access hands the parser a copy of
// the file in memory instead, as long as the parser ever saw the file, so
// that a file that changes gives a block exiv2 cannot read, never a crash.
// Internal to imaging/.

// exiv2 0.27 hands out its images, values and streams as std::auto_ptr, which
// C++17 deprecated; there is no other way to hold them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <string>
#include <vector>

namespace pixolt {

class SourceFileIo : public Exiv2::FileIo {
public:
    explicit SourceFileIo(const std::string& path) : Exiv2::FileIo(path) {}
    ~SourceFileIo() override;

    // A copy of the whole file, at least as long as any size() reported
    // before (zeros where the file has become shorter). Read only: a
    // writable mapping throws. Throws std::bad_alloc without the memory.
    Exiv2::byte* mmap(bool isWriteable = false) override;
    int munmap() override;
    // The copy's length while there is one.
    size_t size() const override;

private:
    std::vector<Exiv2::byte> copy_;
    bool mapped_ = false;
    mutable size_t reported_ = 0; // the longest size() said so far
};

} // namespace pixolt
