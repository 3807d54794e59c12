#include "imaging/ExivSourceIo.h"

#include <algorithm>

namespace pixolt {

SourceFileIo::~SourceFileIo() {
    // Before FileIo's own destructor closes the file, which would reach
    // FileIo::munmap, not this class's.
    munmap();
}

Exiv2::byte* SourceFileIo::mmap(bool isWriteable) {
    if (isWriteable || !isopen())
        throw Exiv2::Error(Exiv2::kerCallFailed, path(), "not open for reading", "mmap");
    munmap();
    const long position = tell();
    const size_t length = std::max(size(), reported_);
    // Zeros beyond what the file still holds.
    copy_.assign(length, 0);
    if (length > 0 && seek(0, Exiv2::BasicIo::beg) == 0) {
        size_t done = 0;
        while (done < length) {
            const long n =
                read(copy_.data() + done, long(std::min<size_t>(length - done, 1 << 20)));
            if (n <= 0) break;
            done += size_t(n);
        }
    }
    seek(position, Exiv2::BasicIo::beg);
    mapped_ = true;
    return copy_.data();
}

int SourceFileIo::munmap() {
    std::vector<Exiv2::byte>().swap(copy_);
    mapped_ = false;
    return 0;
}

size_t SourceFileIo::size() const {
    if (mapped_) return copy_.size();
    const size_t s = Exiv2::FileIo::size();
    if (s != size_t(-1)) reported_ = std::max(reported_, s);
    return s;
}

} // namespace pixolt
