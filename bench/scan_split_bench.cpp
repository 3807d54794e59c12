// Whether one progressive JPEG's decode can be shared among threads: the
// scans are cut apart by component into streams of their own (the DC scans,
// which hold every component and are small, go into each), every stream is
// decoded on a thread of its own, and each component's plane is taken from
// the stream that holds its scans. A component's plane depends on its own
// coefficients only (the IDCT at the DCT scale and the upsampling run per
// component), so the planes must equal the whole decode's byte for byte;
// the tool checks that and prints both times. Only the colour conversion
// would then be left to do beside the decoders.
//
// The whole decode of such a photo is nearly all entropy decoding inside
// jpeg_start_decompress (a 4096 x 4096 photo at quality 100: about 235 of
// 265 ms), which libjpeg-turbo runs on one thread; this is the one part of
// the longest pictures of a batch that threads could share.
//
//   scan_split_bench [-e EIGHTHS] [-r ROUNDS] PHOTO...
// jpeglib.h needs FILE and size_t declared before it.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <algorithm>
#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

double Ms(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from)
        .count();
}

struct Failure {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

void Fail(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<Failure*>(cinfo->err)->jump, 1);
}

struct Decoded {
    int width = 0;
    int height = 0;
    int channels = 0;
    Bytes pixels;         // interleaved, `channels` a pixel
    double entropyMs = 0; // jpeg_start_decompress: every scan of a progressive file
    double rowsMs = 0;
    bool ok = false;
};

// Decodes `data` at eighths/8 into its own colour space (YCbCr), or only
// the luma when `lumaOnly` (libjpeg then runs no chroma IDCT).
Decoded Decode(const Bytes& data, int eighths, bool lumaOnly) {
    Decoded out;
    jpeg_decompress_struct cinfo;
    Failure failure;
    cinfo.err = jpeg_std_error(&failure.mgr);
    failure.mgr.error_exit = Fail;
    jpeg_create_decompress(&cinfo);
    if (setjmp(failure.jump)) {
        jpeg_destroy_decompress(&cinfo);
        out.ok = false;
        return out;
    }
    jpeg_mem_src(&cinfo, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.scale_num = static_cast<unsigned>(eighths);
    cinfo.scale_denom = 8;
    cinfo.out_color_space = lumaOnly ? JCS_GRAYSCALE : JCS_YCbCr;
    const auto start = std::chrono::steady_clock::now();
    jpeg_start_decompress(&cinfo);
    out.entropyMs = Ms(start);
    const auto rows = std::chrono::steady_clock::now();
    out.width = int(cinfo.output_width);
    out.height = int(cinfo.output_height);
    out.channels = cinfo.output_components;
    const size_t line = size_t(out.width) * size_t(out.channels);
    out.pixels.resize(line * size_t(out.height));
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = out.pixels.data() + line * cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    out.rowsMs = Ms(rows);
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    out.ok = true;
    return out;
}

struct Scan {
    size_t tablesFrom = 0; // the markers between the previous scan and this one
    size_t from = 0;       // its SOS marker
    size_t to = 0;         // past its entropy-coded data
    int spectralStart = 0;
    std::vector<int> components; // component ids
};

// The scans of a JPEG file, or none when it cannot be walked.
std::vector<Scan> Scans(const Bytes& d, size_t* end) {
    std::vector<Scan> scans;
    size_t i = 2;
    size_t tables = 2;
    while (i + 3 < d.size()) {
        if (d[i] != 0xFF || d[i + 1] == 0xFF) {
            ++i;
            continue;
        }
        const int marker = d[i + 1];
        if (marker == 0xD9) break;
        const size_t length = size_t(d[i + 2]) << 8 | d[i + 3];
        if (marker != 0xDA) {
            i += 2 + length;
            continue;
        }
        Scan scan;
        scan.tablesFrom = tables;
        scan.from = i;
        const int count = d[i + 4];
        for (int k = 0; k < count; ++k)
            scan.components.push_back(d[i + 5 + 2 * size_t(k)]);
        scan.spectralStart = d[i + 5 + 2 * size_t(count)];
        // Entropy-coded data ends at the first marker that is neither a
        // stuffed 0xFF nor a restart marker.
        size_t j = i + 2 + length;
        while (j + 1 < d.size() &&
               !(d[j] == 0xFF && d[j + 1] != 0 && (d[j + 1] < 0xD0 || d[j + 1] > 0xD7)))
            ++j;
        scan.to = j;
        scans.push_back(scan);
        i = j;
        tables = j;
    }
    *end = tables;
    return scans;
}

// The file with only the scans that `keep` takes (every table kept).
template <typename Keep> Bytes StreamOf(const Bytes& d, const std::vector<Scan>& scans, Keep keep) {
    Bytes s(d.begin(), d.begin() + std::ptrdiff_t(scans.front().tablesFrom));
    for (const Scan& scan : scans) {
        s.insert(s.end(), d.begin() + std::ptrdiff_t(scan.tablesFrom),
                 d.begin() + std::ptrdiff_t(scan.from));
        if (keep(scan))
            s.insert(s.end(), d.begin() + std::ptrdiff_t(scan.from),
                     d.begin() + std::ptrdiff_t(scan.to));
    }
    s.push_back(0xFF);
    s.push_back(0xD9);
    return s;
}

} // namespace

int main(int argc, char** argv) {
    int eighths = 4;
    int rounds = 3;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "-e") && i + 1 < argc)
            eighths = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "-r") && i + 1 < argc)
            rounds = std::atoi(argv[++i]);
        else
            files.emplace_back(argv[i]);
    }
    if (files.empty() || eighths < 1 || eighths > 16 || rounds < 1) {
        std::fprintf(stderr, "usage: scan_split_bench [-e EIGHTHS] [-r ROUNDS] PHOTO...\n");
        return 2;
    }
    int failed = 0;
    for (const std::string& path : files) {
        std::ifstream in(path, std::ios::binary);
        const Bytes data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        size_t end = 0;
        const std::vector<Scan> scans = data.size() > 4 ? Scans(data, &end) : std::vector<Scan>{};
        std::vector<int> ids;
        for (const Scan& scan : scans)
            for (int id : scan.components)
                if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
        if (scans.size() < 2 || ids.size() != 3) {
            std::printf("%s: not a progressive three-component file, skipped\n", path.c_str());
            continue;
        }
        // One stream a component: its own AC scans and every DC scan.
        std::vector<Bytes> streams;
        for (int id : ids)
            streams.push_back(StreamOf(data, scans, [id](const Scan& scan) {
                return scan.spectralStart == 0 ||
                       (scan.components.size() == 1 && scan.components.front() == id);
            }));
        for (int round = 0; round < rounds; ++round) {
            auto start = std::chrono::steady_clock::now();
            const Decoded whole = Decode(data, eighths, false);
            const double wholeMs = Ms(start);
            std::vector<Decoded> parts(streams.size());
            start = std::chrono::steady_clock::now();
            {
                std::vector<std::thread> threads;
                for (size_t k = 1; k < streams.size(); ++k)
                    threads.emplace_back([&, k] { parts[k] = Decode(streams[k], eighths, false); });
                parts[0] = Decode(streams[0], eighths, true);
                for (std::thread& t : threads)
                    t.join();
            }
            const double splitMs = Ms(start);
            size_t differ = 0;
            bool ok = whole.ok && whole.channels == 3;
            for (const Decoded& p : parts)
                ok = ok && p.ok && p.width == whole.width && p.height == whole.height;
            if (ok) {
                const size_t n = size_t(whole.width) * size_t(whole.height);
                for (size_t p = 0; p < n; ++p)
                    differ += whole.pixels[3 * p] != parts[0].pixels[p] ||
                              whole.pixels[3 * p + 1] != parts[1].pixels[3 * p + 1] ||
                              whole.pixels[3 * p + 2] != parts[2].pixels[3 * p + 2];
            }
            std::printf("%s %dx%d: whole %.1f ms (scans %.1f) | split %.1f ms (scans %.1f / %.1f "
                        "/ %.1f) | %s\n",
                        path.c_str(), whole.width, whole.height, wholeMs, whole.entropyMs, splitMs,
                        parts[0].entropyMs, parts[1].entropyMs, parts[2].entropyMs,
                        !ok      ? "cannot compare"
                        : differ ? "PLANES DIFFER"
                                 : "planes equal");
            if (!ok || differ) ++failed;
        }
    }
    return failed ? 1 : 0;
}
