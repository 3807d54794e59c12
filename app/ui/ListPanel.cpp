#include "app/ui/ListPanel.h"

#include "app/ui/MainDesktop.h"
#include "app/ui/MenuItem.h"
#include "imagelist/ListRow.h"
#include "imagelist/ThumbnailCache.h"
#include "imagelist/ui/ImageListWidget.h"
#include "imagelist/ui/LoadFilesModule.h"
#include "imagelist/ui/PropertiesModule.h"
#include "imaging/Formats.h"
#include "lang/Language.h"
#include "platform/Desktop.h"
#include "settings/LiveSettings.h"
#include "settings/SettingsStore.h"
#include "settings/SettingsTable.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QPointer>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>

#include <atomic>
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
class ListPanel::ScanChannel {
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

struct ListPanel::Scan {
    std::vector<SkippedFile> skipped;
    // Command-line paths not yet added (see OpenPaths).
    QStringList pending;
    std::shared_ptr<std::atomic<bool>> cancel;
    std::shared_ptr<ScanChannel> channel;
    QPointer<TLoadFilesForm> progress;
    bool scanning = false;
};

ListPanel::ListPanel(QWidget* client, QWidget* window, LiveSettings& live,
                     std::function<int()> language)
    : QObject(window), window_(window), live_(live), language_(std::move(language)),
      scan_(std::make_unique<Scan>()) {
    view_ = new ImageListWidget(client);
    view_->setObjectName(QStringLiteral("ImageListView"));
    view_->setAccessibleName(QStringLiteral("ImageListView"));
    view_->setGeometry(8, 8, 937, 150);

    window->installEventFilter(this);
    window->setAcceptDrops(true);

    connect(view_, &ImageListWidget::contextMenuWanted, this, [this](QPoint at) {
        // The menu belongs to a selected row; without one a right click shows nothing.
        if (view_->SelectedRow() < 0) return;
        emit popupWanted(at);
    });
    // The widths are stored when remembering them is switched on, and at
    // close; not on each mouse move of a column drag.
    connect(&live_, &LiveSettings::changed, this, [this](const QString& name) {
        if (name == QLatin1String(key::GridPosition)) StoreColumnWidths();
        if (name == QLatin1String(key::UseThumbnailCache)) ApplyThumbnailCache();
    });
    ApplyThumbnailCache();
    {
        const SettingsStore store;
        ApplyListAppearance(store.BoolOr(key::ShowGrid), store.IntOr(key::SizeTable));
    }
    ApplyStoredColumnWidths();
}

ListPanel::~ListPanel() {
    StopScan();
}

ImageListModel& ListPanel::Rows() const {
    return *view_->Model();
}

void ListPanel::AddFileCommands(QMenu* menu) {
    addFile_ = AddMenuItem(menu, "N1", QStringLiteral("Добавить файл"),
                           QKeySequence(Qt::CTRL | Qt::Key_N));
    addFolder_ = AddMenuItem(menu, "AddFolderButton", QStringLiteral("Добавить папку"),
                             QKeySequence(Qt::CTRL | Qt::Key_F));
    menu->addSeparator()->setObjectName(QStringLiteral("N9"));
    delete_ =
        AddMenuItem(menu, "DeleteButton", QStringLiteral("Удалить"), QKeySequence(Qt::Key_Delete));
    deleteAll_ = AddMenuItem(menu, "ClearAllButton", QStringLiteral("Удалить все"),
                             QKeySequence(Qt::CTRL | Qt::Key_Delete));
    connect(addFile_, &QAction::triggered, this, &ListPanel::AddFileByDialog);
    connect(addFolder_, &QAction::triggered, this, &ListPanel::AddFolderByChooser);
    connect(delete_, &QAction::triggered, this, &ListPanel::DeleteSelected);
    connect(deleteAll_, &QAction::triggered, this, &ListPanel::DeleteAll);
}

void ListPanel::AddViewCommands(QMenu* menu) {
    const char* const names[3] = {"N110", "N22", "N31"};
    const QString texts[3] = {QStringLiteral("Маленькие иконки"), QStringLiteral("Список"),
                              QStringLiteral("Таблица")};
    for (int i = 0; i < 3; ++i) {
        views_[i] = AddMenuItem(menu, names[i], texts[i]);
        views_[i]->setCheckable(true);
    }
    for (int i = 0; i < 3; ++i)
        connect(views_[i], &QAction::triggered, this, [this, i] { ShowView(i + 1); });
}

void ListPanel::AddPopupCommands(QMenu* menu) {
    popupDelete_ = AddMenuItem(menu, "N16", QStringLiteral("Удалить"));
    popupDeleteAll_ = AddMenuItem(menu, "N17", QStringLiteral("Удалить все"));
    connect(popupDelete_, &QAction::triggered, this, &ListPanel::DeleteSelected);
    connect(popupDeleteAll_, &QAction::triggered, this, &ListPanel::DeleteAll);
}

void ListPanel::AddPropertiesCommand(QMenu* menu) {
    properties_ = AddMenuItem(menu, "N24", QStringLiteral("Свойства"));
    connect(properties_, &QAction::triggered, this, &ListPanel::ShowProperties);
}

QAction* ListPanel::ViewItem(int style) const {
    return (style >= 1 && style <= 3) ? views_[style - 1] : nullptr;
}

void ListPanel::ShowView(int style) {
    if (style < 1 || style > 3) return; // other numbers change nothing
    for (int i = 0; i < 3; ++i)
        views_[i]->setChecked(style == i + 1);
    view_->SetView(static_cast<ImageListWidget::View>(style));
}

int ListPanel::TickedView() const {
    for (int i = 0; i < 3; ++i)
        if (views_[i]->isChecked()) return i + 1;
    return 0;
}

void ListPanel::Retext(int languageIndex) {
    auto t = [languageIndex](const char* key) { return LangText(key, languageIndex); };
    const std::pair<QAction*, const char*> items[] = {{addFile_, "OpenFileMenuLng"},
                                                      {addFolder_, "OpenDirMenuLng"},
                                                      {delete_, "DeleteFileMenuLng"},
                                                      {deleteAll_, "DeleteALLFileMenuLng"},
                                                      {views_[0], "SmallIconMenuLng"},
                                                      {views_[1], "ListMenuLng"},
                                                      {views_[2], "TableMenuLng"},
                                                      {popupDelete_, "DeleteFileMenuLng"},
                                                      {popupDeleteAll_, "DeleteALLFileMenuLng"},
                                                      {properties_, "PropertiesLng"}};
    for (const auto& [action, key] : items)
        action->setText(t(key));

    // Column titles of the table.
    static const char* const kColumnKeys[ImageListWidget::kColumns] = {
        "NameLVLng", "SizeLVLng",         "PathLVLng",      "ImagePropertiesLVLng",
        "TypeLVLng", "CreationDateLVLng", "AttributesLVLng"};
    QStandardItemModel* model = view_->Model();
    for (int c = 0; c < ImageListWidget::kColumns && c < model->columnCount(); ++c)
        model->setHeaderData(c, Qt::Horizontal, t(kColumnKeys[c]));
}

void ListPanel::StopScan() {
    // The scan's thread may hang in the file system (a stalled network
    // mount): it stops at its next file, and whatever it still sends goes
    // nowhere.
    if (scan_->cancel) scan_->cancel->store(true);
    if (scan_->channel) scan_->channel->Close();
    scan_->channel.reset();
}

// Called on this object's thread for each row the folder scan read.
void ListPanel::ScanRow(const RowReadResult& r) {
    if (r.status == RowReadResult::Added) {
        view_->AppendRow(r.row);
        if (scan_->progress) scan_->progress->ShowFile(r.row.path, r.row.name, r.row.sizeText);
    } else {
        scan_->skipped.push_back({r.row.path, r.reasonKey, r.error});
    }
}

bool ListPanel::eventFilter(QObject* watched, QEvent* e) {
    if (watched != window_) return false;
    switch (e->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* d = static_cast<QDropEvent*>(e);
        if (commandsEnabled_ && !DroppedPaths(d->mimeData()).isEmpty()) {
            d->acceptProposedAction();
            return true;
        }
        return false;
    }
    case QEvent::Drop: {
        auto* d = static_cast<QDropEvent*>(e);
        const QStringList paths = DroppedPaths(d->mimeData());
        if (!commandsEnabled_ || paths.isEmpty()) return false;
        d->acceptProposedAction();
        AddDropped(paths);
        return true;
    }
    default:
        return false;
    }
}

bool ListPanel::AddImageFile(const QString& path) {
    const RowReadResult r = ReadListRow(path);
    switch (r.status) {
    case RowReadResult::NotFound:
        return false; // gone since it was chosen
    case RowReadResult::Unreadable:
        scan_->skipped.push_back({QFileInfo(path).absoluteFilePath(), r.reasonKey, r.error});
        return false;
    case RowReadResult::Added:
        break;
    }
    view_->BeginUpdate();
    view_->AppendRow(r.row);
    view_->EndUpdate();
    return true;
}

void ListPanel::ReportSkippedFiles() {
    if (scan_->skipped.empty()) return;
    const std::vector<SkippedFile> skipped = std::move(scan_->skipped);
    scan_->skipped.clear();
    ShowError(window_, LangText("ErrorMesLng", language_()),
              SkippedFilesText(skipped, language_()));
}

void ListPanel::AddFileByDialog() {
    if (!commandsEnabled_) return;
    const QString path = CurrentDesktop().ChooseFile(
        window_, {QStringLiteral("OpenPictureDialog1"), LangText("OpenFileMenuLng", language_()),
                  OpenPictureFilter()});
    if (!path.isEmpty() && DialogFileAccepted(path)) AddImageFile(path);
    emit rowsCounted();
    ReportSkippedFiles();
}

void ListPanel::AddFolderByChooser() {
    if (!commandsEnabled_ || scan_->scanning) return;
    // The same chooser as the output folder's.
    const QString folder = ChooseFolder(window_, language_());
    if (!folder.isEmpty()) AddFolderImages(folder);
    emit rowsCounted();
}

bool ListPanel::FolderScanRunning() const {
    return scan_->scanning;
}

void ListPanel::CancelFolderScan() {
    if (!scan_->scanning) return;
    // Paths waiting for this scan go with it.
    scan_->pending.clear();
    StopScan();
    FinishFolderScan();
}

bool ListPanel::AddFolderImages(const QString& folder) {
    Scan& scan = *scan_;
    if (scan.scanning) return false;
    scan.scanning = true;
    scan.cancel = std::make_shared<std::atomic<bool>>(false);
    scan.channel = std::make_shared<ScanChannel>(this);
    addFolder_->setEnabled(false);
    view_->BeginUpdate();

    scan.progress = new TLoadFilesForm(language_(), window_);
    scan.progress->show();

    // The files are read on a thread of the scan's own and handed to this
    // thread one by one, in folder order; the window keeps answering
    // meanwhile. Nothing waits for that thread: the window can close while it
    // hangs in the file system.
    const Subfolders subfolders =
        live_.Bool(key::IncludeSubfolders) ? Subfolders::Include : Subfolders::Skip;
    std::thread([channel = scan.channel, cancel = scan.cancel, this, folder, subfolders] {
        ScanFolder(
            folder, [&](const RowReadResult& r) { channel->Post([this, r] { ScanRow(r); }); },
            *cancel, subfolders);
        channel->Post([this] { FinishFolderScan(); });
    }).detach();
    return true;
}

void ListPanel::FinishFolderScan() {
    Scan& scan = *scan_;
    if (scan.progress) {
        scan.progress->Finish();
        scan.progress->close();
        delete scan.progress;
    }
    view_->EndUpdate();
    scan.scanning = false;
    addFolder_->setEnabled(commandsEnabled_);
    emit rowsCounted();
    ReportSkippedFiles();
    OpenPendingPaths();
}

void ListPanel::AddDropped(const QStringList& paths) {
    if (!commandsEnabled_) return;
    for (const QString& path : paths) {
        // Folders and other files are passed over without a word.
        if (IsSupportedImage(path)) AddImageFile(path);
    }
    emit rowsCounted();
    ReportSkippedFiles();
}

void ListPanel::OpenPaths(const QStringList& paths) {
    scan_->pending << paths;
    OpenPendingPaths();
}

void ListPanel::OpenPendingPaths() {
    Scan& scan = *scan_;
    if (!commandsEnabled_ || scan.scanning || scan.pending.isEmpty()) return;
    while (!scan.pending.isEmpty()) {
        const QString path = scan.pending.takeFirst();
        const QFileInfo info(path);
        if (info.isDir()) {
            // The rest waits for the scan's end (FinishFolderScan).
            if (AddFolderImages(info.absoluteFilePath())) return;
        } else if (IsSupportedImage(path)) {
            // Files of other kinds are passed over, as when dropped.
            AddImageFile(info.absoluteFilePath());
        } else if (!info.exists() && path.contains(QChar::ReplacementCharacter)) {
            // A name that is no text (a folder's too) cannot be opened by
            // its decoded form: it is reported as the folder scan reports it.
            AddImageFile(info.absoluteFilePath());
        }
    }
    emit rowsCounted();
    ReportSkippedFiles();
}

void ListPanel::DeleteSelected() {
    if (!commandsEnabled_) return;
    view_->RemoveRows(view_->SelectedRows());
    emit rowsCounted();
    emit rowsRemoved();
}

void ListPanel::DeleteAll() {
    if (!commandsEnabled_) return;
    view_->RemoveAllRows();
    emit rowsRemoved();
    emit rowsCounted();
    emit emptied();
}

bool ListPanel::ForgetVanished(int row) {
    const QString path = view_->RowPath(row);
    if (QFileInfo::exists(path)) return false;
    const int lang = language_();
    ShowError(window_, LangText("ErrorMesLng", lang),
              NoAmpersand(LangText("FileMenuLng", lang)) + QLatin1Char(' ') + path +
                  LangText("NotFoundVersionLng", lang));
    // While a run reads the rows by their numbers the row stays; the run
    // reports it as unreadable.
    if (commandsEnabled_) view_->RemoveRows({row});
    return true;
}

void ListPanel::ShowProperties() {
    const int row = view_->SelectedRow();
    if (row < 0) return;
    TPropertiesForm properties(window_);
    properties.ShowRow(view_->Row(row), language_());
    properties.exec();
}

void ListPanel::SetCommandsEnabled(bool enabled) {
    commandsEnabled_ = enabled;
    for (QAction* a : {addFile_, delete_, deleteAll_, popupDelete_, popupDeleteAll_})
        a->setEnabled(enabled);
    addFolder_->setEnabled(enabled && !scan_->scanning);
    // Paths handed over during a run are added once it is over, after the
    // run's own end has been dealt with.
    if (enabled) QTimer::singleShot(0, this, [this] { OpenPendingPaths(); });
}

void ListPanel::ApplyListAppearance(bool ShowGrid, qint32 SizeTable) {
    view_->SetGridLines(ShowGrid);
    switch (SizeTable) {
    case 0:
        view_->SetFontPointSize(8);
        break;
    case 1:
        view_->SetFontPointSize(10);
        break;
    case 2:
        view_->SetFontPointSize(12);
        break;
    default:
        break; // other numbers leave the size as it is
    }
}

void ListPanel::ApplyThumbnailCache() {
    Rows().SetThumbnailCache(live_.Bool(key::UseThumbnailCache)
                                 ? std::make_shared<const ThumbnailCache>(ThumbnailCache::ForUser())
                                 : nullptr);
}

void ListPanel::ApplyStoredColumnWidths() {
    const SettingsStore store;
    if (!store.BoolOr(key::GridPosition)) return;
    int widths[ImageListWidget::kColumns];
    for (int c = 0; c < ImageListWidget::kColumns; ++c) {
        const auto w = store.ReadInt(ColumnWidthKeys[c]);
        if (!w) return; // only a complete set is applied
        widths[c] = *w;
    }
    for (int c = 0; c < ImageListWidget::kColumns; ++c)
        view_->Table()->setColumnWidth(c, widths[c]);
}

void ListPanel::ApplyColumnWidths(const QList<int>& widths) {
    if (widths.size() != ImageListWidget::kColumns) return;
    for (int c = 0; c < ImageListWidget::kColumns; ++c)
        view_->Table()->setColumnWidth(c, widths[c]);
}

void ListPanel::StoreColumnWidths() {
    if (!live_.Bool(key::GridPosition)) return;
    SettingsStore store;
    for (int c = 0; c < ImageListWidget::kColumns; ++c)
        store.WriteInt(ColumnWidthKeys[c], view_->Table()->columnWidth(c));
}

} // namespace pixolt
