// The update and news documents come from the maker's server as text; the
// target reads the input as both, and everything the notices make of them.

#include "fuzz/Targets.h"

#include "online/NewsDocument.h"
#include "online/UpdateDocument.h"

namespace pixolt::fuzz {

int FuzzOnline(const std::uint8_t* data, std::size_t size) {
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const UpdateDocumentRead update = ReadUpdateDocument(text);
    if (update.document) {
        JudgeVersion(update.document->version);
        UpdateNoticeLines(*update.document);
        UpdateBalloonText(1, update.document->version);
    }
    ReadNewsDocument(text);
    return 0;
}

} // namespace pixolt::fuzz
