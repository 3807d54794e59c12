#include "app/ui/MainModule.h"

#include "app/ui/EditCommands.h"
#include "app/ui/ListPanel.h"
#include "convert/ui/CreatedFileModule.h"
#include "dialogs/ui/Pictures.h"
#include "imagelist/ui/ImageListWidget.h"
#include "imagelist/ui/PictureBox.h"
#include "lang/Language.h"
#include "platform/InstanceChannel.h"

#include <QLabel>
#include <QMenu>
#include <QSystemTrayIcon>

namespace pixolt {

void TPixoltForm::ConnectPanels() {
    CreatedFileForm = new TCreatedFileForm(this);
    CreatedFileForm->LanguageSource = [this] { return LanguageIndex(); };
    TrayIcon1 = new QSystemTrayIcon(this);
    TrayIcon1->setObjectName(QStringLiteral("TrayIcon1"));
    TrayIcon1->setToolTip(QStringLiteral("Quorna - Pixolt X"));
    TrayIcon1->setIcon(ProgramIcon());

    connect(InformationGroupBox, &JobPanel::outputFormatChanged, this,
            &TPixoltForm::OutputImageComboBoxChange);
    connect(InformationGroupBox, &JobPanel::saveFolderClicked, this,
            &TPixoltForm::SaveFolderButtonClick);
    connect(InformationGroupBox, &JobPanel::startClicked, this, &TPixoltForm::ResizeButtonClick);

    connect(list_, &ListPanel::rowsCounted, this, [this] {
        ShowPicturesCount();
        ImageListViewChange();
    });
    connect(list_, &ListPanel::rowsRemoved, this, &TPixoltForm::ClearPreview);
    connect(list_, &ListPanel::emptied, this, [this] {
        StatusPanel(5)->setText(LangText("ModifiedLng", LanguageIndex()) + QLatin1Char('0'));
    });
    connect(list_, &ListPanel::popupWanted, this, [this](QPoint at) {
        PopupMenu1Popup();
        PopupMenu1->popup(at);
    });
    connect(ImageListView, &ImageListWidget::listChanged, this, &TPixoltForm::ImageListViewChange);
    connect(ImageListView, &ImageListWidget::listClicked, this, &TPixoltForm::ImageListViewClick);
    connect(ImageListView, &ImageListWidget::listDoubleClicked, this,
            &TPixoltForm::WindowImageClick);
    connect(edits_, &EditCommands::triggered, this, &TPixoltForm::RunEditCommand);
    ConnectJobFiles();
    ImageListViewChange();
}

ImageListModel& TPixoltForm::Rows() {
    return list_->Rows();
}

void TPixoltForm::ShowPicturesCount() {
    StatusPanel(4)->setText(LangText("PicturesLng", LanguageIndex()) +
                            QString::number(ImageListView->RowCount()));
}

void TPixoltForm::N1Click() {
    list_->AddFileByDialog();
}
void TPixoltForm::AddFolderButtonClick() {
    list_->AddFolderByChooser();
}
bool TPixoltForm::AddFolderImages(const QString& folder) {
    return list_->AddFolderImages(folder);
}
bool TPixoltForm::FolderScanRunning() const {
    return list_->FolderScanRunning();
}
bool TPixoltForm::AddImageFile(const QString& path) {
    return list_->AddImageFile(path);
}
void TPixoltForm::WMDropFiles(const QStringList& paths) {
    list_->AddDropped(paths);
}
void TPixoltForm::OpenPaths(const QStringList& paths) {
    list_->OpenPaths(paths);
}
void TPixoltForm::DeleteButtonClick() {
    list_->DeleteSelected();
}
void TPixoltForm::ClearAllButtonClick() {
    list_->DeleteAll();
}
void TPixoltForm::N24Click() {
    list_->ShowProperties();
}
void TPixoltForm::ApplyListAppearance(bool ShowGrid, qint32 SizeTable) {
    list_->ApplyListAppearance(ShowGrid, SizeTable);
}

void TPixoltForm::AcceptPathsFrom(InstanceServer& server) {
    connect(&server, &InstanceServer::PathsReceived, this, [this](const QStringList& paths) {
        // Out of the tray or the task bar, in front of the other windows.
        if (isMinimized()) showNormal();
        show();
        raise();
        activateWindow();
        OpenPaths(paths);
    });
}

void TPixoltForm::SetListCommandsEnabled(bool enabled) {
    list_->SetCommandsEnabled(enabled);
    edits_->SetEnabled(enabled);
}

void TPixoltForm::ClearPreview() {
    ImageGroupBox->Clear();
    ImageListViewChange();
}

void TPixoltForm::ImageListViewChange() {
    // The pop-up menu itself is offered only for a selected row (ListPanel).
    ImageGroupBox->ShowSelectable(ImageListView->RowCount() > 0 &&
                                  ImageListView->SelectedRow() >= 0);
}

bool TPixoltForm::PreviewPending() const {
    return ImageGroupBox->Pending();
}

void TPixoltForm::ImageListViewClick() {
    const auto clearAll = [this] {
        ClearPreview();
        for (int i = 1; i <= 3; ++i)
            StatusPanel(i)->clear();
    };
    int row = ImageListView->SelectedRow();
    if (row < 0 || ImageListView->RowCount() == 0) {
        clearAll();
        return;
    }
    if (list_->ForgetVanished(row)) {
        ClearPreview();
        // A row held for a run stays; the run reports it.
        if (!list_->CommandsEnabled()) return;
        row = ImageListView->SelectedRow();
        if (row < 0) clearAll();
    }
    ShowPicturesCount();
    if (row < 0) return;
    // A click reads the file again and says why when it gives no picture.
    ImageGroupBox->Load();
    UpdateStatusbar();
}

void TPixoltForm::WindowImageClick() {
    ImageGroupBox->OpenViewer();
}

} // namespace pixolt
