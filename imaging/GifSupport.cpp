/*
 * Turns giflib's error codes into decode errors and refuses a logical screen that is empty or
 * beyond the pixel limit, judging by the handle's fields alone without reading any data.
 */
#include "imaging/GifSupport.h"

#include "imaging/DecodeSupport.h"

#include <QString>

namespace pixolt::gif {

using Kind = DecodeErrorKind;

DecodeError GifError(int code) {
    const char* text = GifErrorString(code);
    // GifErrorString gives null for a code it does not know; the message then carries the bare
    // number.
    const QString detail = QStringLiteral("unreadable GIF data (%1)")
                               .arg(text ? QString::fromLatin1(text) : QString::number(code));
    switch (code) {
    case D_GIF_ERR_READ_FAILED:
    case D_GIF_ERR_EOF_TOO_SOON:
        return {Kind::Truncated, detail};
    case D_GIF_ERR_NOT_ENOUGH_MEM:
        return {Kind::NoMemory, detail};
    default:
        return {Kind::Damaged, detail};
    }
}

std::optional<DecodeError> ScreenError(const GifFileType& gif) {
    if (gif.SWidth <= 0 || gif.SHeight <= 0)
        return DecodeError{
            Kind::Damaged,
            QStringLiteral("GIF screen has no pixels (%1 x %2)").arg(gif.SWidth).arg(gif.SHeight)};
    if (!decode::WithinPixelLimit(gif.SWidth, gif.SHeight))
        return decode::TooLargeError(gif.SWidth, gif.SHeight);
    return std::nullopt;
}

} // namespace pixolt::gif
