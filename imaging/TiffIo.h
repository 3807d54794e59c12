#pragma once

// libtiff glue shared by the TIFF decoder and encoder. Internal to imaging/.
//
// libtiff's process-wide error and warning handlers print to the terminal and
// are shared by all threads. Every handle here gets handlers of its own
// (libtiff's open options), which keep the first error in the handle's own
// message buffer and drop warnings.

#include <tiffio.h>

#include <QByteArrayView>
#include <QString>

#include <memory>

class QIODevice;

namespace pixolt::tiff {

struct TiffCloser {
    void operator()(TIFF* tif) const { TIFFClose(tif); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

// What a handle reads from or writes to, and where its errors go. It must
// outlive the handle.
struct Client {
    QIODevice* device = nullptr;
    // The whole file in memory, when the reader has it: libtiff then reads
    // through this view as through a mapped file, which is also the path
    // where it forgives tiles and strips whose byte counts are too large.
    // Never a mapping of the file itself, which would end the process where
    // the file became shorter.
    QByteArrayView mapped;
    char firstError[512] = {}; // the first error libtiff reported, empty if none
    bool shortRead = false;    // a read found less than libtiff asked for: the file ends there

    QString Error() const { return QString::fromLocal8Bit(firstError); }
};

// The largest single buffer libtiff may allocate for one handle: enough for
// one strip of the largest allowed picture at 16 bits a sample with alpha.
inline constexpr tmsize_t kMaxSingleAllocation = tmsize_t(1) << 30;

// Opens a TIFF on the client's device (libtiff's modes: "r", "rm" for
// reading without the mapped view, "w"). Returns null on failure,
// with the reason in the client's firstError.
TiffHandle Open(Client* client, const char* mode);

} // namespace pixolt::tiff
