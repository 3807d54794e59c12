#include "imaging/HeifHevc.h"

#include <QThread>

#include <libde265/de265.h>
#include <libheif/heif.h>
#include <libheif/heif_plugin.h>

#include <algorithm>
#include <cstring>

namespace pixolt::decode {

namespace {

constexpr char kEmpty[] = "";
constexpr char kSuccess[] = "Success";

// Ahead of libheif's own libde265 decoder (100).
constexpr int kPriority = 110;

struct Decoder {
    de265_decoder_context* context = nullptr;
    bool strict = false;
};

// The worker threads the next decoder starts; libheif creates a decoder
// inside heif_decode_image with no way to hand it anything, and one thread
// decodes one picture at a time.
thread_local int tThreads = 1;

const char* Name() {
    return "libde265 HEVC decoder (threads)";
}

void Init() {
    de265_init();
}

void Deinit() {
    de265_free();
}

int Supports(heif_compression_format format) {
    return format == heif_compression_HEVC ? kPriority : 0;
}

heif_error NewDecoder(void** out) {
    auto* d = new Decoder;
    d->context = de265_new_decoder();
    de265_start_worker_threads(d->context, std::max(tThreads, 1));
    *out = d;
    return {heif_error_Ok, heif_suberror_Unspecified, kSuccess};
}

void FreeDecoder(void* raw) {
    auto* d = static_cast<Decoder*>(raw);
    de265_free_decoder(d->context);
    delete d;
}

void SetStrict(void* raw, int flag) {
    static_cast<Decoder*>(raw)->strict = flag != 0;
}

// The item's data: NAL units, each after its length in four bytes.
heif_error PushData(void* raw, const void* data, size_t size) {
    auto* d = static_cast<Decoder*>(raw);
    const auto* bytes = static_cast<const uint8_t*>(data);
    size_t at = 0;
    while (at < size) {
        if (size - at < 4)
            return {heif_error_Decoder_plugin_error, heif_suberror_End_of_data, kEmpty};
        const uint32_t length = uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 |
                                uint32_t(bytes[at + 2]) << 8 | uint32_t(bytes[at + 3]);
        at += 4;
        if (length > size - at)
            return {heif_error_Decoder_plugin_error, heif_suberror_End_of_data, kEmpty};
        de265_push_NAL(d->context, bytes + at, int(length), 0, nullptr);
        at += length;
    }
    return {heif_error_Ok, heif_suberror_Unspecified, kSuccess};
}

heif_error ToHeifImage(const de265_image* picture, heif_image** out) {
    const bool mono = de265_get_chroma_format(picture) == de265_chroma_mono;
    heif_error e =
        heif_image_create(de265_get_image_width(picture, 0), de265_get_image_height(picture, 0),
                          mono ? heif_colorspace_monochrome : heif_colorspace_YCbCr,
                          heif_chroma(de265_get_chroma_format(picture)), out);
    if (e.code) return e;
    constexpr heif_channel kPlanes[3] = {heif_channel_Y, heif_channel_Cb, heif_channel_Cr};
    const int bits = de265_get_bits_per_pixel(picture, 0);
    for (int c = 0; c < (mono ? 1 : 3); ++c) {
        if (de265_get_bits_per_pixel(picture, c) != bits) {
            heif_image_release(*out);
            return {heif_error_Unsupported_feature, heif_suberror_Unsupported_color_conversion,
                    "Channels with different number of bits per pixel are not supported"};
        }
        int stride = 0;
        const uint8_t* in = de265_get_image_plane(picture, c, &stride);
        const int w = de265_get_image_width(picture, c);
        const int h = de265_get_image_height(picture, c);
        if (w <= 0 || h <= 0) {
            heif_image_release(*out);
            return {heif_error_Decoder_plugin_error, heif_suberror_Invalid_image_size, kEmpty};
        }
        e = heif_image_add_plane(*out, kPlanes[c], w, h, bits);
        if (e.code) {
            heif_image_release(*out);
            return e;
        }
        int outStride = 0;
        uint8_t* to = heif_image_get_plane(*out, kPlanes[c], &outStride);
        const size_t row = size_t(w) * size_t((bits + 7) / 8);
        for (int y = 0; y < h; ++y)
            std::memcpy(to + size_t(outStride) * y, in + size_t(stride) * y, row);
    }
    return {heif_error_Ok, heif_suberror_Unspecified, kSuccess};
}

// The colour description the stream's VUI gives, as libheif's decoder sets
// it (the item's own colr box, where it has one, takes its place).
heif_error SetColour(const Decoder& d, const de265_image* picture, heif_image** out) {
    heif_color_profile_nclx* nclx = heif_nclx_color_profile_alloc();
    const heif_error steps[3] = {
        heif_nclx_color_profile_set_color_primaries(
            nclx, uint16_t(de265_get_image_colour_primaries(picture))),
        heif_nclx_color_profile_set_transfer_characteristics(
            nclx, uint16_t(de265_get_image_transfer_characteristics(picture))),
        heif_nclx_color_profile_set_matrix_coefficients(
            nclx, uint16_t(de265_get_image_matrix_coefficients(picture)))};
    for (const heif_error& e : steps) {
        if (e.code == heif_error_Ok) continue;
        if (d.strict) {
            heif_nclx_color_profile_free(nclx);
            heif_image_release(*out);
            *out = nullptr;
            return e;
        }
        heif_image_add_decoding_warning(*out, e);
    }
    nclx->full_range_flag = uint8_t(de265_get_image_full_range_flag(picture) != 0);
    heif_image_set_nclx_color_profile(*out, nclx);
    heif_nclx_color_profile_free(nclx);
    return {heif_error_Ok, heif_suberror_Unspecified, kSuccess};
}

heif_error DecodeImage(void* raw, heif_image** out) {
    auto* d = static_cast<Decoder*>(raw);
    heif_error e = {heif_error_Ok, heif_suberror_Unspecified, kSuccess};
    de265_flush_data(d->context);
    *out = nullptr;
    int more = 0;
    do {
        more = 0;
        if (de265_decode(d->context, &more) != DE265_OK) break;
        const de265_image* picture = de265_get_next_picture(d->context);
        if (!picture) continue;
        // The last picture the stream gives, as libheif's decoder keeps it.
        if (*out) heif_image_release(*out);
        e = ToHeifImage(picture, out);
        if (e.code != heif_error_Ok) return e;
        e = SetColour(*d, picture, out);
        if (e.code != heif_error_Ok) return e;
        de265_release_next_picture(d->context);
    } while (more);
    return e;
}

const heif_decoder_plugin kPlugin = {
    3,           Name,     Init,        Deinit,    Supports,           NewDecoder,
    FreeDecoder, PushData, DecodeImage, SetStrict, "libde265-threads",
};

} // namespace

int HevcThreads(int height) {
    const int rows = std::max(height, 1) / 64 + 1;
    return std::clamp(std::min(QThread::idealThreadCount(), rows), 1, 8);
}

void UseHevcThreads(heif_context* context, int threads) {
    tThreads = threads;
    heif_register_decoder(context, &kPlugin);
}

} // namespace pixolt::decode
