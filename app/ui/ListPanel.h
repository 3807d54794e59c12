#pragma once

#include <QList>
#include <QObject>
#include <QPoint>
#include <QStringList>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QWidget;

namespace pixolt {

class ImageListModel;
struct RowReadResult;
class ImageListWidget;
class LiveSettings;

// The image list: its view (in one of three looks), the commands that add
// and remove rows (by dialog, by folder, by drop, from a command line), the
// properties of a row, and the list's look (grid lines, font size, column
// widths). It tells the window what follows from a command through its
// signals; messages and choosers go over the window.
class ListPanel : public QObject {
    Q_OBJECT
public:
    // The view is made in `client`; drops on `window` are the list's.
    ListPanel(QWidget* client, QWidget* window, LiveSettings& live, std::function<int()> language);
    ~ListPanel() override;

    ImageListWidget* View() const { return view_; }
    ImageListModel& Rows() const;

    // The list's items of the File menu (add a file or a folder, delete,
    // delete all), of the View menu (the three looks), and of the pop-up
    // menu (delete, delete all; the properties at its end).
    void AddFileCommands(QMenu* menu);
    void AddViewCommands(QMenu* menu);
    void AddPopupCommands(QMenu* menu);
    void AddPropertiesCommand(QMenu* menu);
    QAction* DeleteItem() const { return delete_; }
    // The View menu's item of a look (1 to 3), or null.
    QAction* ViewItem(int style) const;

    // Shows a look (1 icons, 2 list, 3 table) and ticks its item alone; other
    // numbers change nothing. The ticked look, 0 when none is.
    void ShowView(int style);
    int TickedView() const;

    // The commands.
    void AddFileByDialog();
    void AddFolderByChooser();
    // Starts reading a folder's supported files into the list; the progress
    // window shows while it runs and the window stays usable. False when
    // another folder is still being read.
    bool AddFolderImages(const QString& folder);
    bool FolderScanRunning() const;
    // Stops a folder scan for the window (at close): the rows read so far stay.
    void CancelFolderScan();
    // Adds one file; false (and the file noted for the message after the
    // command) when it cannot be read.
    bool AddImageFile(const QString& path);
    // Local files dropped on the window: the supported ones.
    void AddDropped(const QStringList& paths);
    // Files and folders named on a command line, added in their order as the
    // add commands add them: a folder's files all come before the next path.
    // Kept while the commands are held back.
    void OpenPaths(const QStringList& paths);
    void DeleteSelected();
    void DeleteAll();
    void ShowProperties();
    // A row whose file has gone since it was listed: said in a message, and
    // the row removed unless the commands are held back. False when the file
    // is there.
    bool ForgetVanished(int row);

    // Holds back (false) or gives back the commands that change the list.
    void SetCommandsEnabled(bool enabled);
    bool CommandsEnabled() const { return commandsEnabled_; }

    // Grid lines and font size (0, 1, 2: 8, 10, 12 points).
    void ApplyListAppearance(bool ShowGrid, qint32 SizeTable);
    // Column widths in column order; a list of any other length changes nothing.
    void ApplyColumnWidths(const QList<int>& widths);
    // Stores the column widths when they are to be remembered.
    void StoreColumnWidths();

    void Retext(int languageIndex);

signals:
    // The number of rows may have changed: a list command is over.
    void rowsCounted();
    // Rows went away: the preview goes with them.
    void rowsRemoved();
    // The list was emptied by the user.
    void emptied();
    // The pop-up menu is wanted for the selected row.
    void popupWanted(QPoint globalPos);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    class ScanChannel;
    void ScanRow(const RowReadResult& r);
    void ApplyStoredColumnWidths();
    // The list's thumbnails go through the shared cache while the setting says so.
    void ApplyThumbnailCache();
    void ReportSkippedFiles();
    void FinishFolderScan();
    void OpenPendingPaths();
    // Ends the scan for this window without waiting for its thread.
    void StopScan();

    QWidget* window_;
    LiveSettings& live_;
    std::function<int()> language_;
    ImageListWidget* view_ = nullptr;
    QAction* addFile_ = nullptr;
    QAction* addFolder_ = nullptr;
    QAction* delete_ = nullptr;
    QAction* deleteAll_ = nullptr;
    QAction* views_[3] = {};
    QAction* popupDelete_ = nullptr;
    QAction* popupDeleteAll_ = nullptr;
    QAction* properties_ = nullptr;

    // What the add commands keep between calls: the files they could not
    // add, the folder being read, the command-line paths still to add.
    struct Scan;
    std::unique_ptr<Scan> scan_;
    bool commandsEnabled_ = true;
};

} // namespace pixolt
