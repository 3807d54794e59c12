#include "imagelist/ui/ShowImageModule.h"

#include "imagelist/ui/PictureBox.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace pixolt {

TShowImageForm::TShowImageForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                          Qt::WindowCloseButtonHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("ShowImageForm"));
    setWindowTitle(QStringLiteral("Просмотр изображения"));
    resize(447, 201);
    ShowImage = new PictureBox(this, PictureBox::OwnSize);
    ShowImage->setObjectName(QStringLiteral("ShowImage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ShowImage);
    FormCreate();
}

void TShowImageForm::FormCreate() {
    setMinimumSize(32, 32);
}

void TShowImageForm::ShowPicture(const QImage& picture, const QString& caption,
                                 const QString& path) {
    setWindowTitle(caption + QStringLiteral(" [") + path + QLatin1Char(']'));
    ShowImage->SetPicture(picture);
    ShowImage->setAccessibleName(windowTitle());
    setMinimumSize(picture.size().expandedTo(QSize(32, 32)));
    // As large as the picture, within the desktop.
    QSize want = picture.size().expandedTo(QSize(447, 201));
    if (QScreen* screen = QGuiApplication::primaryScreen())
        want = want.boundedTo(screen->availableGeometry().size());
    resize(want.expandedTo(minimumSize()));
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

} // namespace pixolt
