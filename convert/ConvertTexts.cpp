#include "convert/ConvertTexts.h"

#include "lang/Language.h"

#include <QDir>

#include <cerrno>
#include <string_view>

namespace pixolt {

namespace {

bool English(int languageIndex) {
    return languageIndex == kEnglish;
}

std::string_view KindKey(FailureKind kind) {
    switch (kind) {
    case FailureKind::None:
        break;
    case FailureKind::BadParameters:
        return "FailParametersLng";
    case FailureKind::CannotRead:
        return "FailReadLng";
    case FailureKind::NotAnImage:
        return "FailNotImageLng";
    // A file cut short, one of a variant the decoder cannot read and one
    // there was no memory for read as a damaged one does; the detail tells
    // them apart in English.
    case FailureKind::CannotDecode:
    case FailureKind::Truncated:
    case FailureKind::Unsupported:
    case FailureKind::NoMemory:
        return "FailDecodeLng";
    case FailureKind::TooLarge:
        return "FailTooLargeLng";
    case FailureKind::NoOutputFormat:
        return "FailOutputFormatLng";
    case FailureKind::TargetSize:
        return "FailTargetSizeLng";
    case FailureKind::CannotDraw:
        return "FailDrawLng";
    case FailureKind::CannotEncode:
        return "FailEncodeLng";
    case FailureKind::CannotWrite:
        return "FailWriteLng";
    case FailureKind::RefusedName:
        return "FailNameLng";
    case FailureKind::Stopped:
        return "FailStoppedLng";
    }
    return {};
}

// The causes of a failed write that people can act on, in their words.
std::string_view WriteCauseKey(int systemError) {
    switch (systemError) {
    case ENOSPC:
        return "FailNoSpaceLng";
    case EDQUOT:
        return "FailQuotaLng";
    case EROFS:
        return "FailReadOnlyLng";
    case EACCES:
    case EPERM:
        return "FailDeniedLng";
    case EFBIG:
        return "FailFileSizeLng";
    case ENOENT:
    case ENOTDIR:
        return "FailNoFileLng";
    case EISDIR:
        return "FailIsFolderLng";
    case EINVAL:
        return "FailNotRegularLng";
    default:
        return {};
    }
}

} // namespace

QString FailureDetail(const ConvertFailure& failure, int languageIndex) {
    if (failure.detailKey.empty()) return failure.detail;
    QString text = LangText(failure.detailKey, languageIndex);
    for (const QString& a : failure.detailArgs)
        text = text.arg(a);
    return text;
}

QString FailureText(const ConvertFailure& failure, const QString& sourcePath, int languageIndex) {
    QString text = LangText(KindKey(failure.kind), languageIndex);
    if (!failure.path.isEmpty() && failure.path != sourcePath)
        text += QLatin1Char(' ') + QDir::toNativeSeparators(failure.path);
    // The program's own reasons and the system's causes people can act on
    // come in the interface's language; a library's own words (English) only
    // in English.
    QString why;
    if (const std::string_view cause = WriteCauseKey(failure.systemError); !cause.empty()) {
        why = LangText(cause, languageIndex);
    } else if (!failure.detailKey.empty() || English(languageIndex)) {
        why = FailureDetail(failure, languageIndex);
    }
    if (!why.isEmpty()) text += QStringLiteral(": ") + why;
    return text;
}

QString NamingProblemText(const NamingProblem& problem, int languageIndex, bool commandLine) {
    if (problem.kind == NamingProblem::Template) {
        if (commandLine)
            return QStringLiteral("--name \"%1\" cannot be used: %2.")
                .arg(problem.text, problem.reason.Text(kEnglish));
        return LangText("NameTemplateBadLng", languageIndex)
            .arg(problem.text, problem.reason.Text(languageIndex));
    }
    const bool replace = problem.kind == NamingProblem::ReplaceName;
    if (!commandLine)
        return LangText("NameOutsideLng", languageIndex)
            .arg(LangText(replace ? "NameReplaceLng" : "NameAddedLng", languageIndex),
                 problem.text);
    // The converter speaks English and names its option.
    const QString what = replace ? QStringLiteral("The new file name")
                                 : QStringLiteral("The text added to file names");
    const QString change = replace ? QStringLiteral("Choose another --replace-name.")
                                   : QStringLiteral("Choose another --add-before or "
                                                    "--add-after text.");
    return QStringLiteral("%1 \"%2\" would place files outside the output folder: it must not "
                          "contain \"/\". %3")
        .arg(what, problem.text, change);
}

QString FailedRowsText(const std::vector<RowFailure>& failures, int rowCount, int written,
                       int languageIndex, int maxLines) {
    QString text = LangText("ReportWrittenLng", languageIndex).arg(written).arg(rowCount);
    int shown = 0;
    for (const RowFailure& f : failures) {
        if (shown == maxLines) break;
        text += QLatin1Char('\n') + QDir::toNativeSeparators(f.path) + QStringLiteral(" — ") +
                FailureText(f.failure, f.path, languageIndex);
        ++shown;
    }
    const int rest = int(failures.size()) - shown;
    if (rest > 0) text += QLatin1Char('\n') + LangText("ReportMoreLng", languageIndex).arg(rest);
    return text;
}

} // namespace pixolt
