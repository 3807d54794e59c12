#include "settings/SettingsStore.h"
#include "TestEnv.h"
#include "settings/SettingsTable.h"

#include <QFile>
#include <QSettings>
#include <gtest/gtest.h>

using namespace pixolt;

namespace {
class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override { test::ClearSettings(); }
};

// Writes a raw line into the configuration file, as a user editing it would.
void WriteRaw(QAnyStringView name, const QVariant& value) {
    test::StoreRaw(name, value);
}
} // namespace

TEST_F(SettingsStoreTest, AbsentValuesGiveTheTableDefaults) {
    SettingsStore s;
    for (const auto& def : SettingsTable()) {
        EXPECT_FALSE(s.Contains(def.name)) << def.name;
        EXPECT_FALSE(s.ReadInt(def.name).has_value()) << def.name;
    }
    EXPECT_EQ(s.IntOr(key::StyleWindow), 3);
    EXPECT_EQ(s.IntOr(key::JPEG_Quality), 80);
    EXPECT_EQ(s.IntOr(key::FileName), 2);
    EXPECT_EQ(s.IntOr(key::Compression_TIFF), 4);
    EXPECT_TRUE(s.BoolOr(key::ShowGrid));
    EXPECT_TRUE(s.BoolOr(key::CheckNews));
    EXPECT_FALSE(s.BoolOr(key::ShowGreeting));
    EXPECT_EQ(s.IntOr(key::FileNameTable), 213);
    EXPECT_EQ(s.IntOr(key::AttrFile), 90);
}

TEST_F(SettingsStoreTest, RoundTripsEveryType) {
    {
        SettingsStore s;
        s.WriteInt(key::WidthForm, 1200);
        s.WriteInt(key::Language, -7);
        s.WriteBool(key::MaxWindow, true);
        s.WriteBool(key::ShowGrid, false);
        s.WriteText(key::SaveFoler, QStringLiteral("/tmp/вывод, с запятой"));
        s.WriteText(key::ReplaceName, QString());
        s.Sync();
    }
    SettingsStore s;
    EXPECT_EQ(s.ReadInt(key::WidthForm), 1200);
    EXPECT_EQ(s.ReadInt(key::Language), -7);
    EXPECT_EQ(s.ReadBool(key::MaxWindow), true);
    EXPECT_EQ(s.ReadBool(key::ShowGrid), false);
    EXPECT_EQ(s.ReadText(key::SaveFoler), QStringLiteral("/tmp/вывод, с запятой"));
    EXPECT_EQ(s.ReadText(key::ReplaceName), QString());
}

TEST_F(SettingsStoreTest, TruthValuesAreStoredAsOneAndZero) {
    SettingsStore s;
    s.WriteBool(key::MaxWindow, true);
    s.WriteBool(key::ShowGrid, false);
    s.Sync();
    QSettings raw(QSettings::NativeFormat, QSettings::UserScope, SettingsStore::Organisation,
                  SettingsStore::Application);
    EXPECT_EQ(raw.value(key::MaxWindow).toString(), "1");
    EXPECT_EQ(raw.value(key::ShowGrid).toString(), "0");
}

TEST_F(SettingsStoreTest, WrongTypedValuesReadAsAbsent) {
    struct Case {
        const char* name;
        QVariant raw;
        bool intPresent;
    };
    const Case cases[] = {
        {key::WidthForm, QStringLiteral("wide"), false},
        {key::WidthForm, QStringLiteral("12.5"), false},
        {key::WidthForm, QStringLiteral("99999999999"), false},
        {key::WidthForm, QStringList{"1", "2"}, false},
        {key::WidthForm, QStringLiteral(" 640 "), true},
        {key::MaxWindow, QStringLiteral("true"), false},
        {key::MaxWindow, QStringLiteral("7"), true},
    };
    for (const auto& c : cases) {
        test::ClearSettings();
        WriteRaw(c.name, c.raw);
        SettingsStore s;
        EXPECT_EQ(s.ReadInt(c.name).has_value(), c.intPresent)
            << c.name << " " << c.raw.toString().toStdString();
    }
    test::ClearSettings();
    WriteRaw(key::MaxWindow, QStringLiteral("7"));
    EXPECT_EQ(SettingsStore().ReadBool(key::MaxWindow), true) << "any number other than 0 is true";

    test::ClearSettings();
    WriteRaw(key::SaveFoler, QStringList{"a", "b"});
    EXPECT_FALSE(SettingsStore().ReadText(key::SaveFoler).has_value());
    EXPECT_EQ(SettingsStore().TextOr(key::SaveFoler), QString());
}

TEST(SettingsTableTest, NamesAreUnique) {
    const auto table = SettingsTable();
    for (size_t i = 0; i < table.size(); ++i)
        for (size_t j = i + 1; j < table.size(); ++j)
            EXPECT_STRNE(table[i].name, table[j].name);
}
