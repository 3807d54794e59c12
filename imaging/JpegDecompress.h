#pragma once

// The libjpeg decompressor steps the whole-picture decoder, the row stream
// and the preview decoder share. Internal to imaging/. Each step that calls
// libjpeg sets its own jump point (see JpegSupport.h) and returns false when
// libjpeg stopped it; the reason is then in Reason().

#include "imaging/Decode.h"
#include "imaging/JpegSupport.h"

#include <QString>

#include <memory>

class QIODevice;

namespace pixolt {
class ColourConversion;
}

namespace pixolt::jpeg {

// Everything the libjpeg steps touch: plain data only.
struct DecodeJob {
    jpeg_decompress_struct cinfo;
    ErrorManager errors;
    jpeg_progress_mgr progress;
    bool created;
};

// Owns the libjpeg object for the C++ side.
class Decompressor {
public:
    Decompressor();
    ~Decompressor();
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;
    DecodeJob* operator->() { return &job_; }
    DecodeJob* get() { return &job_; }

private:
    DecodeJob job_;
};

// What the header read keeps of the markers it passes (at most 64 KB each).
enum Keep { kKeepNothing = 0, kKeepExif = 1, kKeepProfile = 2 };

// Creates the decompressor on `device` and reads the header. With kKeepExif
// the APP1 markers are kept, where the EXIF block lives; with kKeepProfile
// the APP2 markers, which carry the ICC profile in pieces.
bool ReadHeaderStep(DecodeJob* job, QIODevice* device, int keep);

// Chooses the output colour space and the DCT scale `eighths`/8.
bool OutputStep(DecodeJob* job, int eighths);

// Starts the decode; a progressive or multi-scan file is read whole here.
bool StartStep(DecodeJob* job);

// Reads every output row into `bits`, top to bottom. The decode must have
// been started.
bool ReadRowsStep(DecodeJob* job, unsigned char* bits, qsizetype bytesPerLine);

bool IsCmyk(const jpeg_decompress_struct& cinfo);

// The conversion of the decoder's rows into sRGB by the file's profile (the
// header read must have kept it); null when the rows are taken as they come.
std::shared_ptr<const ColourConversion> ConversionOf(DecodeJob* job);

// Turns decoded rows into the picture's RGB32 pixels: by the profile when
// there is one, else CMYK by the plain ink formula and RGB as it is.
void FinishRows(uchar* bits, qsizetype bytesPerLine, int width, int height,
                const jpeg_decompress_struct& cinfo, const ColourConversion* conversion);

DecodeError Reason(const DecodeJob& job);

// The whole output picture of a decompressor whose header was read with
// kKeepProfile and whose output was chosen: `start` begins the decode, after
// which the rows are read and brought into sRGB. `sourceSize` goes into the
// result, also on failure.
DecodedImage DecodeOutput(Decompressor& d, bool (*start)(DecodeJob*), QSize sourceSize);

} // namespace pixolt::jpeg
