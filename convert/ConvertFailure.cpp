#include "convert/ConvertFailure.h"

#include "imaging/Decode.h"

namespace pixolt {

namespace {

FailureKind KindOf(DecodeErrorKind kind) {
    switch (kind) {
    case DecodeErrorKind::NotAnImage:
        return FailureKind::NotAnImage;
    case DecodeErrorKind::CannotRead:
        return FailureKind::CannotRead;
    case DecodeErrorKind::Truncated:
        return FailureKind::Truncated;
    case DecodeErrorKind::TooLarge:
        return FailureKind::TooLarge;
    case DecodeErrorKind::Unsupported:
        return FailureKind::Unsupported;
    case DecodeErrorKind::NoMemory:
        return FailureKind::NoMemory;
    case DecodeErrorKind::None: // a decoder that gave no picture failed, whatever it says
    case DecodeErrorKind::Damaged:
        break;
    }
    return FailureKind::CannotDecode;
}

} // namespace

ConvertFailure DecodeFailure(const QString& path, const DecodeError& error) {
    ConvertFailure failure;
    failure.kind = KindOf(error.kind);
    failure.path = path;
    // The pixel limit is the program's own: said as the header check says it.
    if (error.kind == DecodeErrorKind::TooLarge && error.width > 0 && error.height > 0) {
        failure.detailKey = "FailPixelLimitLng";
        failure.detailArgs = {QString::number(error.width), QString::number(error.height),
                              QString::number(kMaxImagePixels / 1'000'000)};
    } else {
        failure.detail = error.detail;
    }
    return failure;
}

QLatin1String FailureKindWord(FailureKind kind) {
    switch (kind) {
    case FailureKind::None:
        break;
    case FailureKind::BadParameters:
        return QLatin1String("bad-parameters");
    case FailureKind::CannotRead:
        return QLatin1String("cannot-read");
    case FailureKind::NotAnImage:
        return QLatin1String("not-an-image");
    case FailureKind::CannotDecode:
        return QLatin1String("damaged");
    case FailureKind::Truncated:
        return QLatin1String("truncated");
    case FailureKind::Unsupported:
        return QLatin1String("unsupported");
    case FailureKind::NoMemory:
        return QLatin1String("no-memory");
    case FailureKind::TooLarge:
        return QLatin1String("too-large");
    case FailureKind::NoOutputFormat:
        return QLatin1String("no-output-format");
    case FailureKind::TargetSize:
        return QLatin1String("target-size");
    case FailureKind::CannotDraw:
        return QLatin1String("cannot-draw");
    case FailureKind::CannotEncode:
        return QLatin1String("cannot-encode");
    case FailureKind::CannotWrite:
        return QLatin1String("cannot-write");
    case FailureKind::RefusedName:
        return QLatin1String("refused-name");
    case FailureKind::Stopped:
        return QLatin1String("stopped");
    }
    return {};
}

} // namespace pixolt
