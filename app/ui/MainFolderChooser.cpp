#include "app/ui/MainModule.h"

#include "lang/Language.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>
#include <QToolButton>

namespace pixolt {

QString TPixoltForm::ChooseFolder() {
    const int lang = LanguageIndex();
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("PathDialog"));
    // Qt's own dialog on every platform, so that it takes the catalogue's texts.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setDirectory(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
    dialog.setWindowTitle(LangText("SelectDirectoryLng", lang));
    dialog.setLabelText(QFileDialog::Reject, LangText("CancelOptLng", lang));
    if (auto* create = dialog.findChild<QToolButton*>(QStringLiteral("newFolderButton"))) {
        create->setToolTip(LangText("CreateDirLng", lang));
        create->setAccessibleName(LangText("CreateDirLng", lang));
    }
    if (dialog.exec() != QDialog::Accepted) return {};
    const QStringList chosen = dialog.selectedFiles();
    return chosen.isEmpty() ? QString() : QDir::toNativeSeparators(chosen.first());
}

} // namespace pixolt
