#include "app/ui/MainModule.h"

#include "imagelist/FileInfo.h"
#include "imagelist/ListRow.h"
#include "imagelist/ui/ImageListWidget.h"
#include "imagelist/ui/LoadFilesModule.h"
#include "imagelist/ui/PictureBox.h"
#include "imagelist/ui/PropertiesModule.h"
#include "imagelist/ui/ShowImageModule.h"
#include "lang/Language.h"
#include "platform/Desktop.h"
#include "platform/InstanceChannel.h"
#include "settings/LiveSettings.h"
#include "settings/SettingsStore.h"
#include "settings/SettingsTable.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

namespace pixolt {

namespace {

QString NoAmpersand(QString s) {
    return s.remove(QLatin1Char('&'));
}

// The local files among dropped items; anything else is not ours to add.
QStringList DroppedPaths(const QMimeData* data) {
    QStringList paths;
    if (!data || !data->hasUrls()) return paths;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) paths << url.toLocalFile();
    return paths;
}

} // namespace

// What a folder scan's thread hands to the window, as long as the window
// wants it.
class TPixoltForm::ScanChannel {
public:
    explicit ScanChannel(QObject* receiver) : receiver_(receiver) {}
    // Runs `f` in the receiver's thread later, unless the channel is closed.
    template <typename F> void Post(F f) {
        std::lock_guard lock(mutex_);
        if (receiver_) QMetaObject::invokeMethod(receiver_, std::move(f), Qt::QueuedConnection);
    }
    void Close() {
        std::lock_guard lock(mutex_);
        receiver_ = nullptr;
    }

private:
    std::mutex mutex_;
    QObject* receiver_;
};

// What the list commands keep between calls: the files an add command could
// not add, the folder being read, and whether a batch run holds the commands.
class TPixoltForm::ImageListState : public QObject {
public:
    explicit ImageListState(TPixoltForm* form) : QObject(form), form_(form) {
        form->installEventFilter(this);
    }
    ~ImageListState() override { StopScan(); }

    // Ends the scan for this window without waiting for its thread, which
    // may hang in the file system (a stalled network mount): it stops at its
    // next file, and whatever it still sends goes nowhere.
    void StopScan() {
        if (cancel) cancel->store(true);
        if (channel) channel->Close();
        channel.reset();
    }

    // Called on this object's thread for each row the folder scan read.
    void ScanRow(const RowReadResult& r) {
        if (r.status == RowReadResult::Added) {
            form_->ImageListView->AppendRow(r.row);
            if (progress) progress->ShowFile(r.row.path, r.row.name, r.row.sizeText);
        } else {
            skipped.push_back({r.row.path, r.reasonKey, r.error});
        }
    }

    std::vector<SkippedFile> skipped;
    // Command-line paths not yet added (see OpenPaths).
    QStringList pending;
    std::shared_ptr<std::atomic<bool>> cancel;
    std::shared_ptr<ScanChannel> channel;
    QPointer<TLoadFilesForm> progress;
    bool scanning = false;
    bool commandsEnabled = true;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched != form_) return false;
        switch (e->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* d = static_cast<QDropEvent*>(e);
            if (commandsEnabled && !DroppedPaths(d->mimeData()).isEmpty()) {
                d->acceptProposedAction();
                return true;
            }
            return false;
        }
        case QEvent::Drop: {
            auto* d = static_cast<QDropEvent*>(e);
            const QStringList paths = DroppedPaths(d->mimeData());
            if (!commandsEnabled || paths.isEmpty()) return false;
            d->acceptProposedAction();
            form_->WMDropFiles(paths);
            return true;
        }
        default:
            return false;
        }
    }

private:
    TPixoltForm* form_;
};

void TPixoltForm::ConnectImageList() {
    listState_ = new ImageListState(this);
    setAcceptDrops(true);
    BuildPreview();

    connect(N1, &QAction::triggered, this, &TPixoltForm::N1Click);
    connect(AddFolderButton, &QAction::triggered, this, &TPixoltForm::AddFolderButtonClick);
    connect(DeleteButton, &QAction::triggered, this, &TPixoltForm::DeleteButtonClick);
    connect(ClearAllButton, &QAction::triggered, this, &TPixoltForm::ClearAllButtonClick);
    connect(N16, &QAction::triggered, this, &TPixoltForm::DeleteButtonClick);
    connect(N17, &QAction::triggered, this, &TPixoltForm::ClearAllButtonClick);
    connect(N24, &QAction::triggered, this, &TPixoltForm::N24Click);
    connect(N37, &QAction::triggered, this, &TPixoltForm::N37Click);

    connect(ImageListView, &ImageListWidget::listChanged, this, &TPixoltForm::ImageListViewChange);
    connect(ImageListView, &ImageListWidget::listClicked, this, &TPixoltForm::ImageListViewClick);
    connect(ImageListView, &ImageListWidget::listDoubleClicked, this,
            &TPixoltForm::WindowImageClick);
    connect(ImageListView, &ImageListWidget::contextMenuWanted, this, [this](QPoint at) {
        // The menu belongs to a selected row; without one a right click shows nothing.
        if (ImageListView->SelectedRow() < 0) return;
        PopupMenu1Popup();
        PopupMenu1->popup(at);
    });
    // The widths are stored when remembering them is switched on, and at
    // close; not on each mouse move of a column drag.
    connect(&Live(), &LiveSettings::changed, this, [this](const QString& name) {
        if (name == QLatin1String(key::GridPosition)) StoreColumnWidths();
    });

    {
        const SettingsStore store;
        ApplyListAppearance(store.BoolOr(key::ShowGrid), store.IntOr(key::SizeTable));
    }
    ApplyStoredColumnWidths();
    ConnectEditCommands();
    ImageListViewChange();
}

void TPixoltForm::ShowPicturesCount() {
    StatusPanel(4)->setText(LangText("PicturesLng", LanguageIndex()) +
                            QString::number(ImageListView->RowCount()));
}

ImageListModel& TPixoltForm::Rows() {
    return *ImageListView->Model();
}

bool TPixoltForm::AddImageFile(const QString& path) {
    const RowReadResult r = ReadListRow(path);
    switch (r.status) {
    case RowReadResult::NotFound:
        return false; // gone since it was chosen
    case RowReadResult::Unreadable:
        listState_->skipped.push_back({QFileInfo(path).absoluteFilePath(), r.reasonKey, r.error});
        return false;
    case RowReadResult::Added:
        break;
    }
    ImageListView->BeginUpdate();
    ImageListView->AppendRow(r.row);
    ImageListView->EndUpdate();
    return true;
}

void TPixoltForm::ReportSkippedFiles() {
    if (listState_->skipped.empty()) return;
    const std::vector<SkippedFile> skipped = std::move(listState_->skipped);
    listState_->skipped.clear();
    ErrorMessage(LangText("ErrorMesLng", LanguageIndex()),
                 SkippedFilesText(skipped, LanguageIndex()));
}

void TPixoltForm::N1Click() {
    if (!listState_->commandsEnabled) return;
    const QString path = CurrentDesktop().ChooseFile(
        this, {QStringLiteral("OpenPictureDialog1"), LangText("OpenFileMenuLng", LanguageIndex()),
               OpenPictureFilter()});
    if (!path.isEmpty() && DialogFileAccepted(path)) AddImageFile(path);
    ShowPicturesCount();
    ReportSkippedFiles();
}

void TPixoltForm::AddFolderButtonClick() {
    if (!listState_->commandsEnabled || listState_->scanning) return;
    // The same chooser as the output folder's.
    const QString folder = ChooseFolder();
    if (!folder.isEmpty()) AddFolderImages(folder);
    ShowPicturesCount();
}

bool TPixoltForm::FolderScanRunning() const {
    return listState_->scanning;
}

void TPixoltForm::CancelFolderScan() {
    ImageListState* state = listState_;
    if (!state->scanning) return;
    // Paths waiting for this scan go with it.
    state->pending.clear();
    state->StopScan();
    FinishFolderScan();
}

bool TPixoltForm::AddFolderImages(const QString& folder) {
    ImageListState* state = listState_;
    if (state->scanning) return false;
    state->scanning = true;
    state->cancel = std::make_shared<std::atomic<bool>>(false);
    state->channel = std::make_shared<ScanChannel>(state);
    AddFolderButton->setEnabled(false);
    ImageListView->BeginUpdate();

    state->progress = new TLoadFilesForm(LanguageIndex(), this);
    state->progress->show();

    // The files are read on a thread of the scan's own and handed to this
    // thread one by one, in folder order; the window keeps answering
    // meanwhile. Nothing waits for that thread: the window can close while it
    // hangs in the file system.
    const Subfolders subfolders =
        Live().Bool(key::IncludeSubfolders) ? Subfolders::Include : Subfolders::Skip;
    std::thread([channel = state->channel, cancel = state->cancel, state, folder, subfolders] {
        ScanFolder(
            folder,
            [&](const RowReadResult& r) { channel->Post([state, r] { state->ScanRow(r); }); },
            *cancel, subfolders);
        channel->Post([state] { static_cast<TPixoltForm*>(state->parent())->FinishFolderScan(); });
    }).detach();
    return true;
}

void TPixoltForm::FinishFolderScan() {
    ImageListState* state = listState_;
    if (state->progress) {
        state->progress->Finish();
        state->progress->close();
        delete state->progress;
    }
    ImageListView->EndUpdate();
    state->scanning = false;
    AddFolderButton->setEnabled(state->commandsEnabled);
    ShowPicturesCount();
    ImageListViewChange();
    ReportSkippedFiles();
    OpenPendingPaths();
}

void TPixoltForm::WMDropFiles(const QStringList& paths) {
    if (!listState_->commandsEnabled) return;
    for (const QString& path : paths) {
        // Folders and other files are passed over without a word.
        if (IsSupportedImage(path)) AddImageFile(path);
    }
    ShowPicturesCount();
    ReportSkippedFiles();
}

void TPixoltForm::OpenPaths(const QStringList& paths) {
    listState_->pending << paths;
    OpenPendingPaths();
}

void TPixoltForm::OpenPendingPaths() {
    ImageListState* state = listState_;
    if (!state->commandsEnabled || state->scanning || state->pending.isEmpty()) return;
    while (!state->pending.isEmpty()) {
        const QString path = state->pending.takeFirst();
        const QFileInfo info(path);
        if (info.isDir()) {
            // The rest waits for the scan's end (FinishFolderScan).
            if (AddFolderImages(info.absoluteFilePath())) return;
        } else if (IsSupportedImage(path)) {
            // Files of other kinds are passed over, as when dropped.
            AddImageFile(info.absoluteFilePath());
        }
    }
    ShowPicturesCount();
    ReportSkippedFiles();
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

void TPixoltForm::ClearPreview() {
    WindowImage->Clear();
    ImageListViewChange();
}

void TPixoltForm::DeleteButtonClick() {
    if (!listState_->commandsEnabled) return;
    const std::vector<int> rows = ImageListView->SelectedRows();
    ImageListView->RemoveRows(rows);
    ShowPicturesCount();
    ClearPreview();
}

void TPixoltForm::ClearAllButtonClick() {
    if (!listState_->commandsEnabled) return;
    ImageListView->RemoveAllRows();
    ClearPreview();
    ShowPicturesCount();
    StatusPanel(5)->setText(LangText("ModifiedLng", LanguageIndex()) + QLatin1Char('0'));
}

void TPixoltForm::ImageListViewChange() {
    const bool selected = ImageListView->RowCount() > 0 && ImageListView->SelectedRow() >= 0;
    // A click on the preview opens the viewer; the hand says so.
    WindowImage->setCursor(selected ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // The pop-up menu itself is offered only for a selected row (see
    // contextMenuWanted in ConnectImageList).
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
    const QString path = ImageListView->RowPath(row);
    if (!QFileInfo::exists(path)) {
        const int lang = LanguageIndex();
        ErrorMessage(LangText("ErrorMesLng", lang), NoAmpersand(LangText("FileMenuLng", lang)) +
                                                        QLatin1Char(' ') + path +
                                                        LangText("NotFoundVersionLng", lang));
        // While a run reads the rows by their numbers the row stays; the run
        // reports it as unreadable.
        if (!listState_->commandsEnabled) {
            ClearPreview();
            return;
        }
        ImageListView->RemoveRows({row});
        ClearPreview();
        row = ImageListView->SelectedRow();
        if (row < 0) clearAll();
    }
    ShowPicturesCount();
    if (row < 0) return;
    // A click reads the file again and says why when it gives no picture.
    RenderPreview(true, true);
    UpdateStatusbar();
}

void TPixoltForm::WindowImageClick() {
    static QPointer<TShowImageForm> open;
    if (!WindowImage->HasPicture() || open) return;
    TShowImageForm viewer(this);
    open = &viewer;
    const int row = ImageListView->SelectedRow();
    viewer.ShowPicture(WindowImage->Picture(), LangText("ViewImageOptLng", LanguageIndex()),
                       ImageListView->RowPath(row));
    viewer.exec();
}

void TPixoltForm::N24Click() {
    const int row = ImageListView->SelectedRow();
    if (row < 0) return;
    TPropertiesForm properties(this);
    properties.ShowRow(ImageListView->Row(row), LanguageIndex());
    properties.exec();
}

void TPixoltForm::ApplyListAppearance(bool ShowGrid, qint32 SizeTable) {
    ImageListView->SetGridLines(ShowGrid);
    switch (SizeTable) {
    case 0:
        ImageListView->SetFontPointSize(8);
        break;
    case 1:
        ImageListView->SetFontPointSize(10);
        break;
    case 2:
        ImageListView->SetFontPointSize(12);
        break;
    default:
        break; // other numbers leave the size as it is
    }
}

void TPixoltForm::ApplyStoredColumnWidths() {
    const SettingsStore store;
    if (!store.BoolOr(key::GridPosition)) return;
    int widths[ImageListWidget::kColumns];
    for (int c = 0; c < ImageListWidget::kColumns; ++c) {
        const auto w = store.ReadInt(ColumnWidthKeys[c]);
        if (!w) return; // only a complete set is applied
        widths[c] = *w;
    }
    for (int c = 0; c < ImageListWidget::kColumns; ++c)
        ImageListView->Table()->setColumnWidth(c, widths[c]);
}

void TPixoltForm::ApplyColumnWidths(const QList<int>& widths) {
    if (widths.size() != ImageListWidget::kColumns) return;
    for (int c = 0; c < ImageListWidget::kColumns; ++c)
        ImageListView->Table()->setColumnWidth(c, widths[c]);
}

void TPixoltForm::StoreColumnWidths() {
    if (!Live().Bool(key::GridPosition)) return;
    SettingsStore store;
    for (int c = 0; c < ImageListWidget::kColumns; ++c)
        store.WriteInt(ColumnWidthKeys[c], ImageListView->Table()->columnWidth(c));
}

void TPixoltForm::SetListCommandsEnabled(bool enabled) {
    listState_->commandsEnabled = enabled;
    for (QAction* a :
         {N1, DeleteButton, ClearAllButton, G1, N901, N5, N6, N16, N17, N37, N902, N903, N19, N20})
        a->setEnabled(enabled);
    AddFolderButton->setEnabled(enabled && !listState_->scanning);
    for (int i = 0; i < 10; ++i) {
        MainFilterItems[i]->setEnabled(enabled);
        PopupFilterItems[i]->setEnabled(enabled);
    }
    for (QPushButton* b : {LeftRotateSpeedButton, RightRotateSpeedButton, Scale, ReflectionButton})
        b->setEnabled(enabled);
    // Paths handed over during a run are added once it is over, after the
    // run's own end has been dealt with.
    if (enabled) QTimer::singleShot(0, this, [this] { OpenPendingPaths(); });
}

} // namespace pixolt
