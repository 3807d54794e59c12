#include "settings/LiveSettings.h"
#include "TestEnv.h"
#include "settings/SettingsTable.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace pixolt;

namespace {
class LiveSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { test::ClearSettings(); }
};
} // namespace

TEST_F(LiveSettingsTest, UnpublishedValuesAreReadFromTheStoreAtEachUse) {
    LiveSettings live;
    EXPECT_FALSE(live.Published(key::JPEG_Quality));
    EXPECT_EQ(live.Int(key::JPEG_Quality), 80); // the table's default
    EXPECT_TRUE(live.Bool(key::CheckNews));
    EXPECT_EQ(live.Text(key::NameFile), QString());

    test::StoreRaw(key::JPEG_Quality, 55);
    test::StoreRaw(key::CheckNews, 0);
    test::StoreRaw(key::NameFile, "pre_");
    EXPECT_EQ(live.Int(key::JPEG_Quality), 55);
    EXPECT_FALSE(live.Bool(key::CheckNews));
    EXPECT_EQ(live.Text(key::NameFile), "pre_");
}

TEST_F(LiveSettingsTest, PublishedValuesWinOverTheStore) {
    test::StoreRaw(key::JPEG_Quality, 55);
    test::StoreRaw(key::UseFilter, 1);
    LiveSettings live;
    live.Set(key::JPEG_Quality, 30);
    live.Set(key::UseFilter, false);
    live.Set(key::ReplaceName, QStringLiteral("holiday"));
    EXPECT_TRUE(live.Published(key::JPEG_Quality));
    EXPECT_EQ(live.Int(key::JPEG_Quality), 30);
    EXPECT_FALSE(live.Bool(key::UseFilter));
    EXPECT_EQ(live.Text(key::ReplaceName), "holiday");
    // Publishing writes nothing to the store.
    test::StoreRaw(key::JPEG_Quality, 56);
    EXPECT_EQ(live.Int(key::JPEG_Quality), 30);
    EXPECT_FALSE(live.Published(key::NameFile));
}

TEST_F(LiveSettingsTest, ChangedFollowsEachNewValueOnly) {
    LiveSettings live;
    QStringList changes;
    QObject::connect(&live, &LiveSettings::changed, [&](const QString& name) { changes << name; });
    live.Set(key::Language, 0); // first publication, even of the default
    live.Set(key::Language, 0); // the same again
    live.Set(key::Language, 1);
    live.Set(key::UseWatermark, true);
    live.Set(key::UseWatermark, true);
    EXPECT_EQ(changes,
              (QStringList{key::Language.name, key::Language.name, key::UseWatermark.name}));
}
