#include "convert/SavingFormatText.h"

#include "lang/Language.h"

namespace pixolt {

QString ChangeStBar(int index, int languageIndex) {
    static const char* const kWords[8] = {"JPG", "JPEG", "GIF", "BMP", "PNG", "TIFF", "TIF", "ICO"};
    if (index >= 0 && index < 8)
        return LangText("SavingFormatLng", languageIndex) + QLatin1String(kWords[index]);
    if (index == 8) return LangText("KeepOrgSizeLng", languageIndex);
    return QString();
}

} // namespace pixolt
