#include "RecordingDesktop.h"
#include "TestEnv.h"
#include "app/ui/MainModule.h"
#include "imagelist/ui/ImageListWidget.h"
#include "imagelist/ui/LoadFilesModule.h"
#include "imagelist/ui/PictureBox.h"
#include "imagelist/ui/PropertiesModule.h"
#include "imagelist/ui/ShowImageModule.h"
#include "lang/Language.h"
#include "platform/InstanceChannel.h"
#include "settings/LiveSettings.h"
#include "settings/SettingsStore.h"
#include "settings/SettingsTable.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QStandardItemModel>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <future>

#include <fcntl.h>
#include <unistd.h>

using namespace pixolt;

namespace {

QString WritePng(const QString& path, QSize size, QColor colour = Qt::darkGreen) {
    QImage img(size, QImage::Format_RGB32);
    img.fill(colour);
    // A corner mark, so that turns and flips show in the picture.
    for (int y = 0; y < size.height() / 4; ++y)
        for (int x = 0; x < size.width() / 4; ++x)
            img.setPixelColor(x, y, Qt::yellow);
    EXPECT_TRUE(img.save(path, "PNG"));
    return path;
}

using test::WriteBytes;

// A PNG whose header is sound and whose pixel data is not.
QString WriteBrokenPng(const QString& path) {
    WritePng(path, {64, 48});
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray data = f.readAll();
    const qsizetype idat = data.indexOf("IDAT");
    for (qsizetype i = idat + 4; i < data.size() - 12; ++i)
        data[i] = char(0x5a);
    f.seek(0);
    f.write(data);
    return path;
}

struct Message {
    QString caption, text;
};

class ImageListWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::ClearSettings();
        dir = test::MakeTempDir();
        form = std::make_unique<TPixoltForm>();
        desktop.onMessage = [this](const test::RecordingDesktop::Message& m) {
            messages.push_back({m.caption, m.text});
        };
        form->show();
        QCoreApplication::processEvents();
    }

    template <typename T = QWidget> T* Find(const char* name) {
        T* w = form->findChild<T*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    void AddByDialog(const QString& path) {
        desktop.nextFile = path;
        Find<QAction>("N1")->trigger();
    }

    int Rows() const { return form->ImageListView->RowCount(); }
    QString Cell(int row, int column) const {
        return form->ImageListView->Model()->item(row, column)->text();
    }
    QString Panel(int i) const { return form->StatusPanel(i)->text(); }
    QImage Preview() const { return form->WindowImage->Picture(); }

    // A left click on a row of the table, as the user makes it.
    void ClickRow(int row, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTableView* table = form->ImageListView->Table();
        const QRect r = table->visualRect(form->ImageListView->Model()->index(row, 0));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, mods, r.center());
        QCoreApplication::processEvents();
        WaitForPreview();
    }
    // The preview is decoded off the window's thread.
    void WaitForPreview() {
        for (int i = 0; i < 1000 && form->PreviewPending(); ++i)
            QTest::qWait(5);
        ASSERT_FALSE(form->PreviewPending());
    }
    void ClickEmptyArea() {
        QTableView* table = form->ImageListView->Table();
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                          QPoint(5, table->viewport()->height() - 3));
        QCoreApplication::processEvents();
    }

    void WaitForScan() {
        for (int i = 0; i < 500 && form->FolderScanRunning(); ++i)
            QTest::qWait(10);
        ASSERT_FALSE(form->FolderScanRunning());
    }

    // Runs `check` on the modal window the next command opens, then closes it.
    void OnModal(std::function<void(QWidget*)> check) {
        QTimer::singleShot(0, [check] {
            QWidget* w = QApplication::activeModalWidget();
            ASSERT_NE(w, nullptr);
            check(w);
            w->close();
        });
    }

    QString dir;
    // Answers the choosers and the message boxes.
    test::RecordingDesktop desktop;
    std::vector<Message> messages;
    std::unique_ptr<TPixoltForm> form;
};

} // namespace

TEST_F(ImageListWindowTest, AddingByDialogFillsTheSevenColumns) {
    const QString a = WritePng(dir + "/a.png", {120, 90});
    AddByDialog(a);
    AddByDialog(a); // the same file twice gives two rows
    ASSERT_EQ(Rows(), 2);
    for (int r = 0; r < 2; ++r) {
        EXPECT_EQ(Cell(r, 0), "a.png");
        EXPECT_EQ(Cell(r, 2), a);
        EXPECT_EQ(Cell(r, 3), "120x90");
    }
    EXPECT_EQ(form->Rows().Count(), 2);
    EXPECT_EQ(Panel(4), LangText("PicturesLng", form->LanguageIndex()) + "2");
    // A cancelled dialog adds nothing and still counts the rows.
    AddByDialog(QString());
    EXPECT_EQ(Rows(), 2);
    EXPECT_TRUE(messages.empty());
}

TEST_F(ImageListWindowTest, DialogMetafileRuleAndUnreadableFiles) {
    WriteBytes(dir + "/a.emf", "metafile");
    WriteBytes(dir + "/b.EMF", "metafile");
    AddByDialog(dir + "/a.emf");
    EXPECT_EQ(Rows(), 0);
    EXPECT_TRUE(messages.empty()) << "a lower-case metafile is passed over silently";
    AddByDialog(dir + "/b.EMF");
    EXPECT_EQ(Rows(), 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].text.contains(dir + "/b.EMF"));
    EXPECT_EQ(messages[0].caption, LangText("ErrorMesLng", form->LanguageIndex()));
    EXPECT_FALSE(form->ImageListView->InUpdate());
}

TEST_F(ImageListWindowTest, DroppedItemsOnlySupportedFilesAndOneMessage) {
    const QString good = WritePng(dir + "/good.png", {10, 10});
    WriteBytes(dir + "/bad.jpg", "not a jpeg");
    WriteBytes(dir + "/notes.txt", "text");
    QDir().mkpath(dir + "/folder");
    form->WMDropFiles({dir + "/folder", dir + "/notes.txt", good, dir + "/bad.jpg", good});
    EXPECT_EQ(Rows(), 2);
    EXPECT_EQ(form->Rows().Count(), 2);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].text.contains("bad.jpg"));
    EXPECT_FALSE(messages[0].text.contains("notes.txt"));
    EXPECT_FALSE(messages[0].text.contains("folder"));
    EXPECT_TRUE(Panel(4).endsWith("2"));
}

// A name whose bytes are no UTF-8 reaches the window as text with U+FFFD in
// them (the command line is decoded so, and so is it handed over): like the
// folder scan, the window names it in the message instead of dropping it.
TEST_F(ImageListWindowTest, NamesNotInTheFileNameEncodingFromOutsideAreReported) {
    const QString good = WritePng(dir + "/good.png", {8, 8});
    const QByteArray bad = QFile::encodeName(dir) + "/caf\xe9.png"; // Latin-1, not UTF-8
    const int fd = ::open(bad.constData(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
    const QString asGiven = QString::fromLocal8Bit(bad); // as QCoreApplication::arguments()
    const QString reason = LangText("FailBadNameLng", form->LanguageIndex());

    form->OpenPaths({good, asGiven, dir + "/gone.png"});
    EXPECT_EQ(Rows(), 1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].text.contains(asGiven + ": " + reason))
        << messages[0].text.toStdString();
    EXPECT_FALSE(messages[0].text.contains("gone.png")) << "a file gone since stays unmentioned";

    messages.clear();
    const QString socket = dir + "/run.socket";
    InstanceServer server;
    ASSERT_TRUE(server.Listen(socket));
    form->AcceptPathsFrom(server);
    auto taken =
        std::async(std::launch::async, [&] { return SendPathsToRunningCopy(socket, {asGiven}); });
    for (int i = 0; i < 500 && messages.empty(); ++i)
        QTest::qWait(10);
    EXPECT_TRUE(taken.get());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].text.contains(asGiven + ": " + reason))
        << messages[0].text.toStdString();

    // A folder of such a name is named too, not passed over.
    messages.clear();
    const QByteArray badFolder = QFile::encodeName(dir) + "/f\xf6to";
    ASSERT_EQ(::mkdir(badFolder.constData(), 0700), 0);
    const QString folderAsGiven = QString::fromLocal8Bit(badFolder);
    form->OpenPaths({folderAsGiven});
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].text.contains(folderAsGiven + ": " + reason))
        << messages[0].text.toStdString();
}

TEST_F(ImageListWindowTest, PathsFromAnotherStartAreAddedInTheirOrder) {
    const QString a = WritePng(dir + "/a.png", {8, 8});
    QDir().mkpath(dir + "/set");
    const QString b1 = WritePng(dir + "/set/b1.png", {8, 8});
    const QString b2 = WritePng(dir + "/set/b2.png", {8, 8});
    const QString c = WritePng(dir + "/c.png", {8, 8});
    WriteBytes(dir + "/notes.txt", "text");

    const QString socket = dir + "/run.socket";
    InstanceServer server;
    ASSERT_TRUE(server.Listen(socket));
    form->AcceptPathsFrom(server);
    // The files after a folder wait for the folder's scan.
    auto taken = std::async(std::launch::async, [&] {
        return SendPathsToRunningCopy(socket,
                                      {a, dir + "/set", dir + "/notes.txt", c, dir + "/gone.png"});
    });
    for (int i = 0; i < 500 && (Rows() < 4 || form->FolderScanRunning()); ++i)
        QTest::qWait(10);
    EXPECT_TRUE(taken.get());
    ASSERT_EQ(Rows(), 4);
    QStringList order;
    for (int r = 0; r < Rows(); ++r)
        order << form->ImageListView->Row(r).path;
    // The folder's own files come in the order the add-folder command reads them.
    const QStringList folder = order.mid(1, 2);
    EXPECT_TRUE(order.first() == a && order.last() == c && folder.contains(b1) &&
                folder.contains(b2))
        << order.join(" ").toStdString();
    EXPECT_TRUE(messages.empty()) << "a file gone since is passed over, as after a dialog";
    EXPECT_TRUE(Panel(4).endsWith("4"));

    // During a batch run the commands are held; what arrives then is added
    // once the run gives them back.
    form->SetListCommandsEnabled(false);
    form->OpenPaths({a});
    QCoreApplication::processEvents();
    EXPECT_EQ(Rows(), 4);
    form->SetListCommandsEnabled(true);
    QTest::qWait(20);
    EXPECT_EQ(Rows(), 5);
}

TEST_F(ImageListWindowTest, FolderIsReadWhileTheWindowAnswers) {
    const QString folder = dir + "/photos";
    QDir().mkpath(folder + "/sub");
    WritePng(folder + "/a.JPG", {8, 8});
    WritePng(folder + "/b.png", {9, 9});
    WritePng(folder + "/sub/c.png", {9, 9});
    WriteBytes(folder + "/broken.png", "PNG? no");
    WriteBytes(folder + "/readme.txt", "x");
    desktop.nextFolder = folder;
    Find<QAction>("AddFolderButton")->trigger();
    EXPECT_TRUE(form->FolderScanRunning());
    EXPECT_NE(form->findChild<TLoadFilesForm*>(), nullptr);
    EXPECT_FALSE(form->AddFolderImages(folder)) << "one folder at a time";
    WaitForScan();
    EXPECT_EQ(Rows(), 2);
    EXPECT_EQ(form->Rows().Count(), 2);
    EXPECT_EQ(form->findChild<TLoadFilesForm*>(), nullptr);
    EXPECT_FALSE(form->ImageListView->InUpdate());
    EXPECT_TRUE(Find<QAction>("AddFolderButton")->isEnabled());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].text.contains("broken.png"));
    EXPECT_TRUE(Panel(4).endsWith("2"));

    // Closing the window ends a scan under way at once, without waiting for
    // its thread; what that thread still reads goes nowhere.
    const QString many = dir + "/many";
    QDir().mkpath(many);
    const QString one = WritePng(many + "/0.png", {9, 9});
    for (int i = 1; i < 400; ++i)
        QFile::copy(one, many + QStringLiteral("/%1.png").arg(i));
    desktop.nextFolder = many;
    Find<QAction>("AddFolderButton")->trigger();
    ASSERT_TRUE(form->FolderScanRunning());
    form->close();
    EXPECT_FALSE(form->FolderScanRunning());
    EXPECT_EQ(form->findChild<TLoadFilesForm*>(), nullptr);
    const int rowsAtClose = Rows();
    for (int i = 0; i < 500 && FolderScansRunning() > 0; ++i)
        QTest::qWait(10);
    EXPECT_EQ(FolderScansRunning(), 0);
    QTest::qWait(20);
    EXPECT_EQ(Rows(), rowsAtClose) << "nothing is added after the close";
    form->show();

    // A folder without pictures adds nothing; its progress window comes and goes.
    QDir().mkpath(dir + "/empty");
    desktop.nextFolder = dir + "/empty";
    Find<QAction>("AddFolderButton")->trigger();
    EXPECT_NE(form->findChild<TLoadFilesForm*>(), nullptr);
    WaitForScan();
    EXPECT_EQ(Rows(), 2);
    EXPECT_EQ(form->findChild<TLoadFilesForm*>(), nullptr);
}

// The setting is read when the command starts: off, the folder's own files;
// on, those of the folders below too, each folder's after its parent's.
TEST_F(ImageListWindowTest, AddFolderReadsSubfoldersWhenTheSettingSaysSo) {
    const QString folder = dir + "/photos";
    QDir().mkpath(folder + "/sub/deep");
    WritePng(folder + "/a.png", {8, 8});
    WritePng(folder + "/sub/b.png", {8, 8});
    WritePng(folder + "/sub/deep/c.png", {8, 8});
    ASSERT_TRUE(QFile::link(folder, folder + "/sub/deep/back"));
    desktop.nextFolder = folder;
    const auto addFolder = [&](bool subfolders) {
        const int before = Rows();
        form->Live().Set(key::IncludeSubfolders, subfolders);
        Find<QAction>("AddFolderButton")->trigger();
        WaitForScan();
        QStringList names;
        for (int r = before; r < Rows(); ++r)
            names << Cell(r, 0);
        return names;
    };
    EXPECT_EQ(addFolder(false), QStringList({"a.png"}));
    EXPECT_EQ(addFolder(true), QStringList({"a.png", "b.png", "c.png"}));
    EXPECT_EQ(Cell(3, 2), folder + "/sub/deep/c.png");
    EXPECT_TRUE(messages.empty());
}

TEST_F(ImageListWindowTest, DeletingRowsKeepsEachRemainingRowsOwnSettings) {
    const QString p = WritePng(dir + "/p.png", {16, 16});
    for (int i = 0; i < 6; ++i)
        AddByDialog(p);
    ASSERT_EQ(Rows(), 6);
    for (int i = 0; i < 6; ++i) {
        RowSettings& r = form->Rows().Ref(i);
        r.Angle = 90 * (i % 4);
        r.Filter = i;
        r.WatermarkText = QStringLiteral("row %1").arg(i);
    }
    const RowSettings expected[] = {form->Rows().At(0), form->Rows().At(2), form->Rows().At(3),
                                    form->Rows().At(5)};
    // Rows 2 and 5 (counted from 1).
    ClickRow(1);
    ClickRow(4, Qt::ControlModifier);
    ASSERT_EQ(form->ImageListView->SelectedRows(), (std::vector<int>{1, 4}));
    Find<QAction>("DeleteButton")->trigger();
    ASSERT_EQ(Rows(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(form->Rows().At(i), expected[i]) << i;
    EXPECT_TRUE(Panel(4).endsWith("4"));
    EXPECT_FALSE(form->WindowImage->HasPicture());

    // With nothing selected nothing goes, yet the preview is cleared.
    ClickRow(0);
    EXPECT_TRUE(form->WindowImage->HasPicture());
    form->ImageListView->Selection()->clearSelection();
    Find<QAction>("DeleteButton")->trigger();
    EXPECT_EQ(Rows(), 4);
    EXPECT_FALSE(form->WindowImage->HasPicture());
}

TEST_F(ImageListWindowTest, ClearingEmptiesListSettingsAndCounters) {
    Find<QAction>("ClearAllButton")->trigger();
    const int lang = form->LanguageIndex();
    EXPECT_EQ(Panel(4), LangText("PicturesLng", lang) + "0");
    EXPECT_EQ(Panel(5), LangText("ModifiedLng", lang) + "0");
    AddByDialog(WritePng(dir + "/p.png", {16, 16}));
    form->Rows().Ref(0).Filter = 3;
    Find<QAction>("ClearAllButton")->trigger();
    EXPECT_EQ(Rows(), 0);
    EXPECT_EQ(form->Rows().Count(), 0);
    EXPECT_EQ(form->ImageListView->Model()->columnCount(), 7) << "the columns stay";
}

TEST_F(ImageListWindowTest, ClickPreviewsTheFirstSelectedRow) {
    AddByDialog(WritePng(dir + "/wide.png", {200, 100}));
    AddByDialog(WritePng(dir + "/small.png", {30, 20}));
    AddByDialog(WritePng(dir + "/tall.png", {100, 150}));
    ClickRow(1);
    EXPECT_EQ(Preview().size(), QSize(30, 20)) << "small pictures are never enlarged";
    ClickRow(0, Qt::ControlModifier);
    EXPECT_EQ(Preview().size(), QSize(200, 100)) << "row 1 is now the first selected";
    ClickRow(2, Qt::ControlModifier);
    EXPECT_EQ(Preview().size(), QSize(200, 100));
    EXPECT_EQ(form->WindowImage->cursor().shape(), Qt::PointingHandCursor);

    // The empty area clears the selection, the preview and panels 1 to 3.
    for (const char* name : {key::UseFilter, key::NameUseFilter, key::UseWatermark})
        form->Live().Set(name, true);
    ClickRow(0);
    EXPECT_FALSE(Panel(1).isEmpty());
    ClickEmptyArea();
    EXPECT_EQ(form->ImageListView->SelectedRow(), -1);
    EXPECT_FALSE(form->WindowImage->HasPicture());
    for (int i = 1; i <= 3; ++i)
        EXPECT_TRUE(Panel(i).isEmpty()) << i;
    EXPECT_EQ(form->WindowImage->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(ImageListWindowTest, VanishedAndUndecodableFilesOnClick) {
    const QString gone = WritePng(dir + "/gone.png", {20, 20});
    AddByDialog(WritePng(dir + "/stays.png", {20, 20}));
    AddByDialog(gone);
    AddByDialog(WriteBrokenPng(dir + "/broken.png"));
    ASSERT_EQ(Rows(), 3) << "the header of broken.png is sound";
    form->Rows().Ref(2).Filter = 7;
    ClickRow(0);
    ASSERT_TRUE(form->WindowImage->HasPicture());

    QFile::remove(gone);
    ClickRow(1);
    ASSERT_EQ(messages.size(), 1u);
    const int lang = form->LanguageIndex();
    EXPECT_EQ(messages[0].text, LangText("FileMenuLng", lang).remove('&') + " " + gone +
                                    LangText("NotFoundVersionLng", lang));
    EXPECT_EQ(Rows(), 2);
    EXPECT_EQ(Cell(1, 0), "broken.png");
    EXPECT_EQ(form->Rows().At(1).Filter, 7) << "the next row's settings moved up with it";
    EXPECT_TRUE(Panel(4).endsWith("2"));
    EXPECT_FALSE(form->WindowImage->HasPicture());

    ClickRow(1);
    EXPECT_FALSE(form->WindowImage->HasPicture());
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_TRUE(messages[1].text.contains(dir + "/broken.png"));
    EXPECT_EQ(Rows(), 2) << "a file that is there stays listed";
}

TEST_F(ImageListWindowTest, PopupMenuOnlyForASelectedRow) {
    AddByDialog(WritePng(dir + "/p.png", {16, 16}));
    QTableView* table = form->ImageListView->Table();
    QContextMenuEvent none(QContextMenuEvent::Mouse, QPoint(5, 100),
                           table->viewport()->mapToGlobal(QPoint(5, 100)));
    QCoreApplication::sendEvent(table->viewport(), &none);
    EXPECT_FALSE(form->PopupMenu1->isVisible());
    ClickRow(0);
    const QPoint at = table->visualRect(form->ImageListView->Model()->index(0, 0)).center();
    QContextMenuEvent onRow(QContextMenuEvent::Mouse, at, table->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(table->viewport(), &onRow);
    EXPECT_TRUE(form->PopupMenu1->isVisible());
    form->PopupMenu1->hide();
}

TEST_F(ImageListWindowTest, FilterMarksFollowTheSettingAndTheRow) {
    AddByDialog(WritePng(dir + "/a.png", {40, 30}));
    AddByDialog(WritePng(dir + "/b.png", {40, 30}));
    const auto checked = [this] {
        std::vector<QString> names;
        for (int i = 0; i < 10; ++i) {
            if (form->MainFilterItems[i]->isChecked())
                names.push_back(form->MainFilterItems[i]->objectName());
            if (form->PopupFilterItems[i]->isChecked())
                names.push_back(form->PopupFilterItems[i]->objectName());
        }
        return names;
    };
    form->Live().Set(key::ShowFilterMenu, true);
    emit form->N27->aboutToShow();
    EXPECT_TRUE(checked().empty()) << "no row selected";

    ClickRow(0);
    const QImage plain = Preview();
    Find<QAction>("Softenless1")->trigger();
    EXPECT_EQ(form->Rows().At(0).Filter, 9);
    EXPECT_NE(Preview(), plain);
    emit form->A1->aboutToShow();
    EXPECT_EQ(checked(), (std::vector<QString>{"SoftenLessFilterButton", "Softenless1"}));

    // The other row shows its own choice.
    ClickRow(1);
    emit form->PopupMenu1->aboutToShow();
    form->PopupMenu1Popup();
    EXPECT_EQ(checked(), (std::vector<QString>{"NoFilterButton", "N33"}));

    // With the setting off nothing is marked, even right after a command marked it.
    form->Live().Set(key::ShowFilterMenu, false);
    Find<QAction>("BlurFilterButton")->trigger();
    EXPECT_EQ(checked(), (std::vector<QString>{"BlurFilterButton", "Blur1"}));
    emit form->N4->aboutToShow();
    EXPECT_TRUE(checked().empty());

    // Choosing the same filter twice gives the preview of choosing it once.
    const QImage once = Preview();
    Find<QAction>("BlurFilterButton")->trigger();
    EXPECT_EQ(Preview(), once);

    // An empty list clears every mark.
    form->Live().Set(key::ShowFilterMenu, true);
    Find<QAction>("ClearAllButton")->trigger();
    emit form->N21->aboutToShow();
    EXPECT_TRUE(checked().empty());
}

TEST_F(ImageListWindowTest, StatusPanelsFollowTheDisplayOptions) {
    AddByDialog(WritePng(dir + "/a.png", {40, 30}));
    ClickRow(0);
    Find<QAction>("SoftenLessFilterButton")->trigger();
    for (int i = 1; i <= 3; ++i)
        EXPECT_TRUE(Panel(i).isEmpty()) << i;
    for (const char* name : {key::UseFilter, key::NameUseFilter, key::UseWatermark})
        form->Live().Set(name, true);
    for (int lang : {kRussian, kEnglish}) {
        form->Live().Set(key::Language, lang);
        Find<QAction>("Softenless1")->trigger();
        EXPECT_EQ(Panel(1), LangText("FilterbarLng", lang) + LangText("YesLng", lang));
        EXPECT_EQ(Panel(2), "Soften (less)");
        EXPECT_EQ(Panel(3), LangText("NoLng", lang));
    }
    Find<QAction>("N33")->trigger();
    EXPECT_EQ(Panel(2), LangText("NoFiltersMenuLng", kEnglish));
    form->Live().Set(key::UseWatermark, false);
    Find<QAction>("N33")->trigger();
    EXPECT_TRUE(Panel(3).isEmpty());
}

TEST_F(ImageListWindowTest, TurnsAndFlipsOfThePreview) {
    AddByDialog(WritePng(dir + "/a.png", {80, 40}));
    ClickRow(0);
    const QImage plain = Preview();
    Find<QPushButton>("RightRotateSpeedButton")->click();
    EXPECT_EQ(form->Rows().At(0).Angle, 90);
    EXPECT_EQ(Preview().size(), QSize(40, 80));
    Find<QPushButton>("LeftRotateSpeedButton")->click();
    EXPECT_EQ(form->Rows().At(0).Angle, 0);
    EXPECT_EQ(Preview(), plain) << "a right turn then a left turn restores the preview";

    Find<QAction>("G1")->trigger();
    EXPECT_EQ(form->Rows().At(0).Angle, -90);
    Find<QAction>("N903")->trigger();
    Find<QAction>("N5")->trigger();  // flip
    Find<QAction>("N20")->trigger(); // mirror
    const RowSettings r = form->Rows().At(0);
    EXPECT_EQ(r.FlipScaleX, 1);
    EXPECT_EQ(r.FlipScaleY, -1);
    EXPECT_EQ(r.MirrorScaleX, -1);
    EXPECT_EQ(r.MirrorScaleY, 1);
    const QImage half = Preview();
    EXPECT_EQ(half, plain.transformed(QTransform().rotate(180)))
        << "flip and mirror make a half turn";
    Find<QPushButton>("Scale")->click();
    Find<QPushButton>("ReflectionButton")->click();
    EXPECT_EQ(Preview(), plain);

    // Without a selected row nothing changes.
    form->ImageListView->Selection()->clearSelection();
    Find<QPushButton>("RightRotateSpeedButton")->click();
    EXPECT_EQ(form->Rows().At(0).Angle, 0);
}

TEST_F(ImageListWindowTest, ViewerShowsThePreviewPicture) {
    const QString path = WritePng(dir + "/a.png", {80, 40});
    AddByDialog(path);
    // Nothing to show yet: no window.
    form->WindowImageClick();
    ClickRow(0);
    Find<QAction>("N901")->trigger();
    Find<QAction>("LaplaceFilterButton")->trigger();
    const QImage preview = Preview();
    bool seen = false;
    OnModal([&](QWidget* w) {
        auto* viewer = qobject_cast<TShowImageForm*>(w);
        ASSERT_NE(viewer, nullptr);
        EXPECT_EQ(viewer->ShowImage->Picture(), preview);
        EXPECT_EQ(viewer->windowTitle(),
                  LangText("ViewImageOptLng", form->LanguageIndex()) + " [" + path + "]");
        EXPECT_GE(viewer->minimumWidth(), 40);
        seen = true;
    });
    QTest::mouseClick(form->WindowImage, Qt::LeftButton);
    EXPECT_TRUE(seen);
}

TEST_F(ImageListWindowTest, PropertiesOfTheSelectedRow) {
    const QString path = WritePng(dir + "/a.png", {1280, 1024});
    AddByDialog(path);
    ClickRow(0);
    bool seen = false;
    OnModal([&](QWidget* w) {
        auto* props = qobject_cast<TPropertiesForm*>(w);
        ASSERT_NE(props, nullptr);
        QTableWidget* grid = props->ValueListEditor1;
        ASSERT_EQ(grid->rowCount(), 9);
        EXPECT_EQ(grid->item(1, 1)->text(), path);
        EXPECT_EQ(grid->item(5, 1)->text(), "1280x1024");
        EXPECT_EQ(grid->item(6, 1)->text(), "1280");
        EXPECT_EQ(grid->item(7, 1)->text(), "1024");
        EXPECT_EQ(props->windowTitle(), LangText("PropertiesLng", form->LanguageIndex()));
        seen = true;
    });
    Find<QAction>("N24")->trigger();
    EXPECT_TRUE(seen);
}

TEST_F(ImageListWindowTest, ColumnWidthsStoredWhileTheOptionIsOn) {
    QTableView* table = form->ImageListView->Table();
    const auto stored = [] {
        QSettings raw(QSettings::NativeFormat, QSettings::UserScope, SettingsStore::Organisation,
                      SettingsStore::Application);
        return raw.value(key::FilePath);
    };
    table->setColumnWidth(2, 222);
    EXPECT_FALSE(stored().isValid());
    // Switched on: the widths of the moment are stored at once.
    form->Live().Set(key::GridPosition, true);
    EXPECT_EQ(stored().toInt(), 222);
    // A drag is not written move by move; the close stores where it ended.
    table->setColumnWidth(2, 230);
    table->setColumnWidth(2, 240);
    EXPECT_EQ(stored().toInt(), 222);
    form->close();
    EXPECT_EQ(stored().toInt(), 240);
    {
        SettingsStore s;
        s.WriteBool(key::GridPosition, true);
    }
    TPixoltForm again;
    EXPECT_EQ(again.ImageListView->Table()->columnWidth(2), 240);
    EXPECT_EQ(again.ImageListView->Table()->columnWidth(0), 213);

    form->ApplyListAppearance(false, 2);
    EXPECT_FALSE(form->ImageListView->GridLines());
    EXPECT_EQ(table->font().pointSize(), 12);
    form->ApplyListAppearance(true, 7);
    EXPECT_TRUE(form->ImageListView->GridLines());
    EXPECT_EQ(table->font().pointSize(), 12) << "other numbers leave the size";
}

TEST_F(ImageListWindowTest, AccessibleRowsButtonsAndHeldBackCommands) {
    AddByDialog(WritePng(dir + "/a.png", {40, 30}));
    QAccessibleInterface* iface =
        QAccessible::queryAccessibleInterface(form->ImageListView->Table());
    ASSERT_NE(iface, nullptr);
    QAccessibleTableInterface* t = iface->tableInterface();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->rowCount(), 1);
    EXPECT_EQ(t->columnCount(), 7);
    EXPECT_EQ(t->cellAt(0, 3)->text(QAccessible::Name), "40x30");
    for (const char* name :
         {"LeftRotateSpeedButton", "RightRotateSpeedButton", "Scale", "ReflectionButton"}) {
        auto* b = Find<QPushButton>(name);
        EXPECT_FALSE(b->accessibleName().isEmpty()) << name;
        EXPECT_EQ(b->accessibleName(), b->toolTip()) << name;
    }
    EXPECT_FALSE(form->WindowImage->accessibleName().isEmpty());

    form->SetListCommandsEnabled(false);
    for (const char* name :
         {"N1", "AddFolderButton", "DeleteButton", "ClearAllButton", "G1", "N37"})
        EXPECT_FALSE(Find<QAction>(name)->isEnabled()) << name;
    EXPECT_FALSE(Find<QPushButton>("Scale")->isEnabled());
    form->WMDropFiles({dir + "/a.png"});
    EXPECT_EQ(Rows(), 1) << "no drops during a run";
    // Nothing takes rows away under a run: the commands, their keys, and a
    // click on a row whose file has gone.
    form->DeleteButtonClick();
    form->ClearAllButtonClick();
    QTest::keyClick(form->ImageListView->Table(), Qt::Key_Delete);
    QFile::remove(dir + "/a.png");
    ClickRow(0);
    EXPECT_EQ(messages.size(), 1u) << "the missing file is still named";
    EXPECT_EQ(Rows(), 1);
    form->SetListCommandsEnabled(true);
    EXPECT_TRUE(Find<QAction>("AddFolderButton")->isEnabled());
}

TEST_F(ImageListWindowTest, EveryListCommandHasAKeyboardPath) {
    const QString path = WritePng(dir + "/a.png", {60, 40});
    AddByDialog(path);
    AddByDialog(WritePng(dir + "/b.png", {30, 20}));
    QTableView* table = form->ImageListView->Table();
    table->setFocus();
    QTest::keyClick(table, Qt::Key_Home);
    EXPECT_FALSE(form->WindowImage->HasPicture()) << "moving the selection leaves the preview";
    QTest::keyClick(table, Qt::Key_Return);
    WaitForPreview();
    EXPECT_EQ(Preview().size(), QSize(60, 40));

    // The context-menu key opens the pop-up menu of the selected row.
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(4, 4),
                          table->mapToGlobal(QPoint(4, 4)));
    QCoreApplication::sendEvent(table, &key);
    EXPECT_TRUE(form->PopupMenu1->isVisible());
    form->PopupMenu1->hide();

    // Enter on the preview opens the viewer.
    bool seen = false;
    OnModal([&](QWidget* w) { seen = qobject_cast<TShowImageForm*>(w) != nullptr; });
    form->WindowImage->setFocus();
    QTest::keyClick(form->WindowImage, Qt::Key_Return);
    EXPECT_TRUE(seen);

    // The menu shortcuts.
    EXPECT_EQ(Find<QAction>("N1")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
    EXPECT_EQ(Find<QAction>("AddFolderButton")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
    EXPECT_EQ(Find<QAction>("DeleteButton")->shortcut(), QKeySequence(Qt::Key_Delete));
    EXPECT_EQ(Find<QAction>("ClearAllButton")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Delete));
}

TEST_F(ImageListWindowTest, FilesDroppedOnTheWindow) {
    const QString good = WritePng(dir + "/good.png", {10, 10});
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(good), QUrl(QStringLiteral("https://example.org/x.png"))});
    const QPoint at(form->width() / 2, form->height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(form.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(form.get(), &drop);
    EXPECT_EQ(Rows(), 1);
    EXPECT_TRUE(messages.empty()) << "an address that is not a local file is passed over";

    QMimeData text;
    text.setText(QStringLiteral("just words"));
    QDragEnterEvent words(at, Qt::CopyAction, &text, Qt::LeftButton, {});
    QCoreApplication::sendEvent(form.get(), &words);
    EXPECT_FALSE(words.isAccepted());
}

// The preview is decoded off the window's thread: of two quick clicks the
// newer one wins, and the decoded file is kept while its row stays selected,
// so a turn only draws again.
TEST_F(ImageListWindowTest, ThePreviewDecodesAsideAndTheNewestClickWins) {
    AddByDialog(WritePng(dir + "/wide.png", {80, 40}));
    AddByDialog(WritePng(dir + "/tall.png", {30, 60}));
    QTableView* table = form->ImageListView->Table();
    const auto click = [&](int row) {
        const QRect r = table->visualRect(form->ImageListView->Model()->index(row, 0));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, r.center());
    };
    click(0);
    click(1);
    QCoreApplication::processEvents();
    WaitForPreview();
    EXPECT_EQ(Preview().size(), QSize(30, 60)) << "the older click's picture is dropped";

    Find<QPushButton>("RightRotateSpeedButton")->click();
    EXPECT_FALSE(form->PreviewPending()) << "a turn draws the kept picture again";
    EXPECT_EQ(Preview().size(), QSize(60, 30));
    // A new click reads the file again: a changed file shows.
    WritePng(dir + "/tall.png", {20, 50});
    ClickRow(1);
    EXPECT_EQ(Preview().size(), QSize(50, 20));
}
