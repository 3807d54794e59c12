#pragma once

#include "convert/OutputNaming.h"

#include <QString>

#include <optional>

namespace pixolt {

// The number typed in a width or height field: decimal digits only, at least
// one, within 32 bits. Anything else (pasted text, a sign, blanks) is no
// number.
std::optional<qint32> ParseSizeField(const QString& text);

// Why a batch may not start, checked before anything is converted.
struct JobCheck {
    enum Problem {
        Ok,
        Parameters, // a field is empty or not a number, no folder, or no rows
        Naming,     // a renaming setting would write outside the output folder
    };
    Problem problem = Ok;
    NamingProblem naming; // set for Naming
    bool ok() const { return problem == Ok; }
};

JobCheck ValidateJobParams(const QString& widthText, const QString& heightText,
                           const QString& folderText, int rowCount, const NamingOptions& naming);

} // namespace pixolt
