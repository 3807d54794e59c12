/*
 * Checks that a list model keeps one settings record for each row while rows are appended,
 * inserted, removed and cleared. The rows are first filled in so that each record carries its
 * starting position, and the numbers read back after a change show which records stayed and where
 * they moved. Positions outside the list are tried too: they read as a default record and hold on
 * to nothing written there.
 */
#include "imagelist/ImageListModel.h"

#include <gtest/gtest.h>

#include <vector>

using namespace pixolt;

namespace {

ListRow NamedRow(int i) {
    ListRow r;
    r.name = QStringLiteral("%1.png").arg(i);
    r.path = QStringLiteral("/pictures/%1.png").arg(i);
    return r;
}

// A list of n rows whose records carry their first position as filter and angle.
void Fill(ImageListModel& m, int n) {
    for (int i = 0; i < n; ++i) {
        m.AppendRow(NamedRow(i), QIcon());
        // The loop counter doubles as the row position, so the model must be empty when this is
        // called. Row 2 gets Filter 2 and Angle 180.
        m.Ref(i).Filter = i;
        m.Ref(i).Angle = 90 * i;
    }
}

std::vector<int> Filters(const ImageListModel& m) {
    std::vector<int> f;
    for (int i = 0; i < m.Count(); ++i)
        f.push_back(m.At(i).Filter);
    return f;
}

} // namespace

TEST(ImageListModelTest, ANewRowComesWithANewRecord) {
    ImageListModel m;
    Fill(m, 2);
    m.AppendRow(NamedRow(2), QIcon());
    ASSERT_EQ(m.Count(), 3);
    EXPECT_EQ(m.At(2), RowSettings{});
    EXPECT_EQ(m.At(1).Angle, 90) << "rows already there keep their edits";
    EXPECT_EQ(m.RowPath(2), "/pictures/2.png");
    EXPECT_EQ(m.Row(2).name, "2.png");
    EXPECT_EQ(m.columnCount(), ImageListModel::kColumns);
}

TEST(ImageListModelTest, RemovedRowsTakeTheirRecordsWithThem) {
    struct Case {
        const char* what;
        std::vector<int> removed;
        std::vector<int> left;
    };
    // Positions mean the list as it was before the call. Taking out 1 and then 4 from the
    // shortened list would leave 0, 2, 3, 4, not 0, 2, 3, 5.
    const Case cases[] = {{"rows 2 and 5 of six", {1, 4}, {0, 2, 3, 5}},
                          {"any order, twice", {4, 1, 4}, {0, 2, 3, 5}},
                          {"first and last", {0, 5}, {1, 2, 3, 4}},
                          {"outside the list", {-1, 6}, {0, 1, 2, 3, 4, 5}},
                          {"all", {0, 1, 2, 3, 4, 5}, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ImageListModel m;
        Fill(m, 6);
        m.RemoveRows(c.removed);
        EXPECT_EQ(Filters(m), c.left);
        for (int i = 0; i < m.Count(); ++i)
            EXPECT_EQ(m.RowPath(i), QStringLiteral("/pictures/%1.png").arg(c.left[size_t(i)]));
    }
}

TEST(ImageListModelTest, RecordsFollowEveryWayOfChangingTheRows) {
    ImageListModel m;
    Fill(m, 4);
    // The model's own item calls, as a view or a test may use them.
    m.insertRow(1);
    EXPECT_EQ(Filters(m), (std::vector<int>{0, 0, 1, 2, 3}));
    EXPECT_EQ(m.At(1), RowSettings{});
    // Takes two rows from position 2, the ones whose records hold 1 and 2.
    m.removeRows(2, 2);
    EXPECT_EQ(Filters(m), (std::vector<int>{0, 0, 3}));
    m.RemoveAllRows();
    EXPECT_EQ(m.Count(), 0);
    Fill(m, 2);
    m.clear();
    EXPECT_EQ(m.Count(), 0);
    m.AppendRow(NamedRow(0), QIcon());
    EXPECT_EQ(m.At(0), RowSettings{});
}

TEST(ImageListModelTest, PositionsOutsideTheListReadAsNewAndKeepNoEdits) {
    ImageListModel m;
    Fill(m, 1);
    EXPECT_EQ(m.At(-1), RowSettings{});
    EXPECT_EQ(m.At(1), RowSettings{});
    m.Ref(3).Filter = 5;
    m.Ref(-2).Angle = 90;
    EXPECT_EQ(m.Count(), 1);
    EXPECT_EQ(m.At(3), RowSettings{});
    EXPECT_EQ(m.Ref(3), RowSettings{});
    EXPECT_EQ(m.Row(1).path, QString());
}
