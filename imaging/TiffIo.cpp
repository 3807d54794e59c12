#include "imaging/TiffIo.h"

#include "imaging/DecodeSupport.h"

#include <QIODevice>

#include <cstdarg>
#include <cstdio>

namespace pixolt::tiff {

namespace {

QIODevice* Device(thandle_t handle) {
    return static_cast<Client*>(handle)->device;
}

tmsize_t Read(thandle_t handle, void* buffer, tmsize_t size) {
    const qint64 n = decode::ReadFully(*Device(handle), static_cast<char*>(buffer), size);
    if (n < size) static_cast<Client*>(handle)->shortRead = true;
    return n;
}

tmsize_t Write(thandle_t handle, void* buffer, tmsize_t size) {
    const qint64 n = Device(handle)->write(static_cast<const char*>(buffer), size);
    return n < 0 ? 0 : n;
}

toff_t Seek(thandle_t handle, toff_t offset, int whence) {
    QIODevice* device = Device(handle);
    qint64 target = static_cast<qint64>(offset);
    if (whence == SEEK_CUR)
        target += device->pos();
    else if (whence == SEEK_END)
        target += device->size();
    if (target < 0 || !device->seek(target)) return static_cast<toff_t>(-1);
    return static_cast<toff_t>(target);
}

int Close(thandle_t) {
    return 0;
}

toff_t Size(thandle_t handle) {
    return static_cast<toff_t>(Device(handle)->size());
}

int Map(thandle_t handle, void** base, toff_t* size) {
    const QByteArrayView mapped = static_cast<Client*>(handle)->mapped;
    if (mapped.isEmpty()) return 0;
    *base = const_cast<char*>(mapped.data()); // libtiff only reads through it
    *size = static_cast<toff_t>(mapped.size());
    return 1;
}

void Unmap(thandle_t, void*, toff_t) {}

int OnError(TIFF*, void* userData, const char* module, const char* format, va_list args) {
    auto* client = static_cast<Client*>(userData);
    if (client->firstError[0] == '\0') {
        char text[384];
        std::vsnprintf(text, sizeof text, format, args);
        if (module && *module)
            std::snprintf(client->firstError, sizeof client->firstError, "%.100s: %s", module,
                          text);
        else
            std::snprintf(client->firstError, sizeof client->firstError, "%s", text);
    }
    return 1; // handled: libtiff's process-wide handler is not called
}

int OnWarning(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

} // namespace

TiffHandle Open(Client* client, const char* mode) {
    // A few reports still go to the process-wide handlers, which print to the
    // terminal; silence those once.
    static const bool quiet = [] {
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
        return true;
    }();
    Q_UNUSED(quiet);
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options) return nullptr;
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxSingleAllocation);
    TIFFOpenOptionsSetErrorHandlerExtR(options, OnError, client);
    TIFFOpenOptionsSetWarningHandlerExtR(options, OnWarning, nullptr);
    TIFF* tif = TIFFClientOpenExt("TIFF", mode, client, Read, Write, Seek, Close, Size, Map, Unmap,
                                  options);
    TIFFOpenOptionsFree(options);
    return TiffHandle(tif);
}

} // namespace pixolt::tiff
