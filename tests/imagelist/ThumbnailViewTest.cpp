#include "TestEnv.h"
#include "imagelist/ImageListModel.h"
#include "imagelist/ui/ImageListWidget.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QListView>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include <set>

using namespace pixolt;

namespace {

bool Shows(QAbstractItemView* view, int row) {
    const QRect r = view->visualRect(view->model()->index(row, 0));
    return r.isValid() && r.intersects(view->viewport()->rect());
}

void Settle() {
    // The rows on show are told once the events of the moment are in.
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

} // namespace

// Ten thousand rows of files that are not there: whatever the view, what it
// asks for as it scrolls is the rows it shows, all of them and no others.
TEST(ThumbnailViewTest, ScrollingAsksForTheRowsOnShowOnly) {
    ImageListWidget list;
    list.resize(640, 360);
    list.Model()->SetThumbnailCache(nullptr);
    list.BeginUpdate();
    for (int i = 0; i < 10000; ++i) {
        ListRow row;
        row.name = QStringLiteral("%1.png").arg(i);
        row.path = QStringLiteral("/no/such/folder/%1.png").arg(i);
        list.AppendRow(row);
    }
    list.EndUpdate();
    std::set<int> asked;
    QObject::connect(list.Model(), &ImageListModel::thumbnailWanted,
                     [&](int row) { asked.insert(row); });
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));

    for (const ImageListWidget::View v :
         {ImageListWidget::IconView, ImageListWidget::ListView, ImageListWidget::TableView}) {
        SCOPED_TRACE(int(v));
        list.SetView(v);
        QAbstractItemView* view = list.CurrentItemView();
        QScrollBar* bar = v == ImageListWidget::ListView ? view->horizontalScrollBar()
                                                         : view->verticalScrollBar();
        for (const double at : {0.0, 0.5, 0.51, 1.0}) {
            SCOPED_TRACE(at);
            asked.clear();
            bar->setValue(int(bar->maximum() * at));
            Settle();
            const auto [first, last] = list.ShownRows();
            ASSERT_GE(first, 0);
            EXPECT_EQ(list.Model()->ShownFirst(), first);
            EXPECT_EQ(list.Model()->ShownLast(), last);
            EXPECT_LT(last - first, 400) << "a screenful, not the list";
            for (int row = first; row <= last; ++row)
                EXPECT_TRUE(Shows(view, row)) << row;
            if (first > 0) {
                EXPECT_FALSE(Shows(view, first - 1));
            }
            if (last < 9999) {
                EXPECT_FALSE(Shows(view, last + 1));
            }
            // Each row on show was asked for once, when it came into view (the
            // files fail at once, so a row asked for before is not again).
            for (int row : asked)
                EXPECT_TRUE(row >= first && row <= last) << row;
        }
    }
    // The icon view's icons are the large size, the others' the small one.
    list.SetView(ImageListWidget::IconView);
    EXPECT_EQ(list.Icons()->iconSize(), QSize(96, 96));
    list.SetView(ImageListWidget::ListView);
    EXPECT_EQ(list.Icons()->iconSize(), QSize(16, 16));
    EXPECT_EQ(list.Table()->iconSize(), QSize(16, 16));
}

// The icon view paints the thumbnail where the file-type icon was.
TEST(ThumbnailViewTest, TheIconViewPaintsEachRowsPicture) {
    const QString folder = test::MakeTempDir();
    const QString path = folder + "/magenta.png";
    QImage picture(300, 200, QImage::Format_RGB32);
    picture.fill(QColor(255, 0, 255));
    ASSERT_TRUE(picture.save(path, "png"));

    ImageListWidget list;
    list.resize(400, 300);
    ListRow row;
    row.name = "magenta.png";
    row.path = path;
    list.AppendRow(row);
    list.SetView(ImageListWidget::IconView);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    QDeadlineTimer deadline(20000);
    while (list.Model()->Thumbnail(0).isNull() && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_FALSE(list.Model()->Thumbnail(0).isNull());
    Settle();
    const QRect r = list.Icons()->visualRect(list.Model()->index(0, 0));
    const QImage shot = list.Icons()->viewport()->grab().toImage();
    int magenta = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            magenta += QColor(shot.pixel(x, y)) == QColor(255, 0, 255);
    EXPECT_GT(magenta, 90 * 60) << "the 96 x 64 picture, not a file icon";
}
