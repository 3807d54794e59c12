#include "imagelist/ui/LoadFilesModule.h"

#include "imagelist/FileInfo.h"
#include "lang/Language.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

namespace pixolt {

namespace {
QString NoAmpersand(QString s) {
    return s.remove(QLatin1Char('&'));
}
} // namespace

TLoadFilesForm::TLoadFilesForm(int languageIndex, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("LoadFilesForm"));
    setFixedSize(457, 169);
    const auto t = [languageIndex](std::string_view key) { return LangText(key, languageIndex); };
    setWindowTitle(t("LoadFilesLng"));

    auto label = [this](const char* name, const QString& text, int x, int y) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        l->setTextFormat(Qt::PlainText);
        l->move(x, y);
        l->adjustSize();
        return l;
    };
    Label7 = label("Label7", t("LoadFilesLng"), 0, 12);
    QFont bold = Label7->font();
    bold.setBold(true);
    bold.setPixelSize(12);
    Label7->setFont(bold);
    Label7->adjustSize();
    Label1 = label("Label1", t("LoadingFilesLng"), 16, 48);
    PathFileLoadLabel = label("PathFileLoadLabel", QString(), 0, 48);
    Label3 = label("Label3", NoAmpersand(t("FileMenuLng")) + QLatin1Char(':'), 16, 76);
    FileLoadLabel = label("FileLoadLabel", QString(), 0, 76);
    Label5 = label("Label5", t("FormatFilesLng"), 16, 104);
    FormatLoadLabel = label("FormatLoadLabel", QString(), 0, 104);
    Label8 = label("Label8", t("SizeOptLng"), 16, 132);
    TotalSpaceDiskLoadLabel = label("TotalSpaceDiskLoadLabel", QString(), 0, 132);
    Label1->setBuddy(PathFileLoadLabel);
    Label3->setBuddy(FileLoadLabel);
    Label5->setBuddy(FormatLoadLabel);
    Label8->setBuddy(TotalSpaceDiskLoadLabel);
    // A long path is cut at the window's edge rather than widening it.
    PathFileLoadLabel->setTextInteractionFlags(Qt::TextSelectableByKeyboard);
    PlaceLabels();

    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TLoadFilesForm::PlaceLabels() {
    const std::pair<QLabel*, QLabel*> pairs[] = {{Label1, PathFileLoadLabel},
                                                 {Label3, FileLoadLabel},
                                                 {Label5, FormatLoadLabel},
                                                 {Label8, TotalSpaceDiskLoadLabel}};
    for (auto [caption, value] : pairs) {
        value->move(caption->x() + caption->width() + 4, caption->y());
        value->resize(width() - value->x() - 8, caption->height());
    }
    Label7->move((width() - Label7->width()) / 2, Label7->y());
}

void TLoadFilesForm::ShowFile(const QString& path, const QString& name, const QString& sizeText) {
    PathFileLoadLabel->setText(path);
    FileLoadLabel->setText(name);
    FormatLoadLabel->setText(NameExtension(name));
    TotalSpaceDiskLoadLabel->setText(sizeText);
}

void TLoadFilesForm::Finish() {
    finished_ = true;
}

void TLoadFilesForm::closeEvent(QCloseEvent* e) {
    if (finished_)
        QDialog::closeEvent(e);
    else
        e->ignore();
}

void TLoadFilesForm::reject() {
    if (finished_) QDialog::reject();
}

} // namespace pixolt
