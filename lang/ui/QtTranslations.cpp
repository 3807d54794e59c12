#include "lang/ui/QtTranslations.h"

#include "lang/Language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace pixolt {

void UseQtTranslations(int languageIndex) {
    static QTranslator* russian = nullptr;
    if (languageIndex == kEnglish) {
        if (russian) QCoreApplication::removeTranslator(russian);
        return;
    }
    if (!russian) {
        auto* translator = new QTranslator(QCoreApplication::instance());
        if (!translator->load(QLocale(QLocale::Russian), QStringLiteral("qtbase"),
                              QStringLiteral("_"),
                              QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            delete translator;
            return;
        }
        russian = translator;
    }
    QCoreApplication::installTranslator(russian);
}

} // namespace pixolt
