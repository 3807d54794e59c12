#include "convert/SavingFormatText.h"

#include "imaging/Formats.h"
#include "lang/Language.h"

namespace pixolt {

QString ChangeStBar(int index, int languageIndex) {
    if (const OutputFormat* output = FindOutput(index))
        return LangText("SavingFormatLng", languageIndex) + QLatin1String(output->word);
    if (index == kSourceFormatIndex) return LangText("KeepOrgSizeLng", languageIndex);
    return QString();
}

} // namespace pixolt
