#include "imageops/RowSettings.h"

#include <gtest/gtest.h>

using namespace pixolt;

namespace {
// Gives row i a record that says which row it was.
RowSettingsTable Numbered(int n) {
    RowSettingsTable t;
    t.SizeRowSettings(n);
    for (int i = 0; i < n; ++i) {
        t.Ref(i).Angle = 90 * (i % 4);
        t.Ref(i).Filter = i;
        t.Ref(i).WatermarkText = QString::number(i);
    }
    return t;
}
} // namespace

TEST(RowSettingsTest, NewRecordHasNoEdits) {
    RowSettings r;
    EXPECT_EQ(r.Angle, 0);
    EXPECT_EQ(r.Filter, 0);
    EXPECT_TRUE(r.WatermarkText.isEmpty());
    EXPECT_EQ(r.WatermarkTransparency, 0);
}

TEST(RowSettingsTest, SizingKeepsTheEditsOfRowsAlreadyPresent) {
    RowSettingsTable t = Numbered(3);
    t.SizeRowSettings(5);
    ASSERT_EQ(t.Count(), 5);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(t.At(i).WatermarkText, QString::number(i));
    EXPECT_EQ(t.At(3), RowSettings{});
    EXPECT_EQ(t.At(4), RowSettings{});
}

TEST(RowSettingsTest, RemovingRowsGivesTheRestTheirOwnRecords) {
    struct Case {
        int rows;
        std::vector<int> removed;
        std::vector<int> remaining; // the original positions left, in order
    };
    const Case cases[] = {
        {3, {1}, {0, 2}},      {6, {1, 4}, {0, 2, 3, 5}},     {6, {4, 1}, {0, 2, 3, 5}},
        {4, {0, 1, 2, 3}, {}}, {4, {3, 3, 9, -1}, {0, 1, 2}},
    };
    for (const auto& c : cases) {
        RowSettingsTable t = Numbered(c.rows);
        t.RemoveRowSettings(c.removed);
        ASSERT_EQ(t.Count(), static_cast<int>(c.remaining.size()));
        for (size_t i = 0; i < c.remaining.size(); ++i)
            EXPECT_EQ(t.At(static_cast<int>(i)).Filter, c.remaining[i]);
    }
}

TEST(RowSettingsTest, ReadingBeyondTheTableGivesANewRecord) {
    RowSettingsTable t = Numbered(2);
    EXPECT_EQ(t.At(7), RowSettings{});
    EXPECT_EQ(t.At(-1), RowSettings{});
}
