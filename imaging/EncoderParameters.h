#pragma once

#include <QUuid>

namespace pixolt {

// An encoder parameter set in the platform's layout: a count, then per
// parameter an id, the number and type of its values, and (here kept inline)
// the value. The JPEG set carries the quality, the TIFF set the compression.
inline constexpr QUuid kEncoderQuality{0x1d5be4b5, 0xfa4a, 0x452d, 0x9c, 0xdd, 0x5d,
                                       0xb3,       0x51,   0x05,   0xe7, 0xeb};
inline constexpr QUuid kEncoderCompression{0xe09d739d, 0xccd4, 0x44ee, 0x8e, 0xba, 0x3f,
                                           0xbf,       0x8b,   0xe4,   0xfc, 0x58};

// Value type 4: 32-bit unsigned integers.
inline constexpr quint32 kEncoderValueTypeLong = 4;

// Values of the compression parameter.
enum EncoderValue : quint32 {
    EncoderValueCompressionLZW = 2,
    EncoderValueCompressionCCITT3 = 3,
    EncoderValueCompressionCCITT4 = 4,
    EncoderValueCompressionRle = 5,
    EncoderValueCompressionNone = 6,
};

struct EncoderParameter {
    QUuid Guid;
    quint32 NumberOfValues = 0;
    quint32 Type = 0;
    quint32 Value = 0;

    bool operator==(const EncoderParameter&) const = default;
};

// The sets this program builds hold one parameter; Count 0 means none.
struct EncoderParameters {
    quint32 Count = 0;
    EncoderParameter Parameter[1];

    bool operator==(const EncoderParameters&) const = default;

    // The value of the parameter `guid` when the set holds it as a long.
    const quint32* Find(const QUuid& guid) const {
        const EncoderParameter& p = Parameter[0];
        const bool held = Count >= 1 && p.Guid == guid && p.NumberOfValues >= 1 &&
                          p.Type == kEncoderValueTypeLong;
        return held ? &p.Value : nullptr;
    }
};

} // namespace pixolt
