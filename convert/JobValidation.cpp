#include "convert/JobValidation.h"

namespace pixolt {

std::optional<qint32> ParseSizeField(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    bool ok = false;
    const qint32 value = text.toInt(&ok);
    if (!ok) return std::nullopt;
    return value;
}

JobCheck ValidateJobParams(const QString& widthText, const QString& heightText,
                           const QString& folderText, int rowCount, const NamingOptions& naming) {
    JobCheck check;
    if (!ParseSizeField(widthText) || !ParseSizeField(heightText) || folderText.isEmpty() ||
        rowCount <= 0) {
        check.problem = JobCheck::Parameters;
        return check;
    }
    if (NamingProblem problem = CheckNaming(naming)) {
        check.problem = JobCheck::Naming;
        check.naming = problem;
    }
    return check;
}

} // namespace pixolt
