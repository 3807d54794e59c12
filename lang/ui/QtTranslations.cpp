#include "lang/ui/QtTranslations.h"

#include "lang/Language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace pixolt {

namespace {

// Qt's Russian file names its file types ("Folder", "File", "Drive") under
// the file dialog's older context; the file icon provider of Qt 6 asks under
// its own, and would speak English in the middle of a Russian dialog.
class QtRussian : public QTranslator {
public:
    using QTranslator::QTranslator;
    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override {
        QString text = QTranslator::translate(context, sourceText, disambiguation, n);
        if (text.isEmpty() && qstrcmp(context, "QAbstractFileIconProvider") == 0)
            text = QTranslator::translate("QFileDialog", sourceText, nullptr, n);
        return text;
    }
};

} // namespace

void UseQtTranslations(int languageIndex) {
    static QTranslator* russian = nullptr;
    if (languageIndex == kEnglish) {
        if (russian) QCoreApplication::removeTranslator(russian);
        return;
    }
    if (!russian) {
        auto* translator = new QtRussian(QCoreApplication::instance());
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
