/*
 * Keeps one fixed table that pairs each setting's name with its type and the default used while it
 * is absent, and hands it out whole or one row at a time. SettingsTable() gives a view over all
 * rows, FindSetting() a pointer to the row of one name. Both refer to the table itself, which does
 * not change after it is built, so nothing is copied and callers own nothing.
 */
#include "settings/SettingsTable.h"

#include <array>

namespace pixolt {

namespace {
using T = SettingType;

// The 42 must match the rows: 8 + 22 + 7 + 5 in the four groups. One row too many does not
// compile, but one too few does, and leaves a last entry with a null name.
const std::array<SettingDef, 42> kTable = {{
    // The main window and the welcome window.
    {key::WidthForm, T::Number, QVariant()},
    {key::HeightForm, T::Number, QVariant()},
    {key::MaxWindow, T::Truth, false},
    {key::StyleWindow, T::Number, 3},
    {key::SaveFoler, T::Text, QString()},
    {key::ShowGreeting, T::Truth, false},
    {key::Language, T::Number, 0},
    {key::LanguageSetup, T::Text, QVariant()},
    // The settings dialog, in the order its OK button writes them.
    {key::ShowGrid, T::Truth, true},
    {key::JPEG_Quality, T::Number, 80},
    {key::AutoCheckUpdate, T::Truth, false},
    {key::ShowCheckUpdate, T::Truth, false},
    {key::DownloadUpdate, T::Truth, false},
    {key::UseFilter, T::Truth, false},
    {key::NameUseFilter, T::Truth, false},
    {key::UseWatermark, T::Truth, false},
    {key::FileName, T::Number, 2},
    {key::ReplaceName, T::Text, QString()},
    {key::NameFile, T::Text, QString()},
    {key::ChangeFileName, T::Truth, false},
    {key::Compression_TIFF, T::Number, 4},
    {key::SizeTable, T::Number, 0},
    {key::ShowFilterMenu, T::Truth, false},
    {key::GridPosition, T::Truth, false},
    {key::CheckNews, T::Truth, true},
    {key::AutoOrient, T::Truth, true},
    {key::StripInfo, T::Truth, false},
    {key::StripLocation, T::Truth, false},
    {key::IncludeSubfolders, T::Truth, false},
    {key::ShrinkOnly, T::Truth, false},
    // Column widths of the image list.
    {key::FileNameTable, T::Number, 213},
    {key::FileSize, T::Number, 100},
    {key::FilePath, T::Number, 150},
    {key::ImageSize, T::Number, 150},
    {key::FileType, T::Number, 100},
    {key::CreateDate, T::Number, 130},
    {key::AttrFile, T::Number, 90},
    // The maker's servers and pages.
    {key::WebHost, T::Text, QStringLiteral("www.quorna.com")},
    {key::UpdateHost, T::Text, QStringLiteral("update.quorna.com")},
    {key::HomePage, T::Text, QStringLiteral("http://www.quorna.com")},
    {key::SocialPage, T::Text, QStringLiteral("https://twitter.com/quorna")},
    {key::SupportMail, T::Text, QStringLiteral("support@quorna.com")},
}};
} // namespace

std::span<const SettingDef> SettingsTable() {
    return kTable;
}

// A linear, case-sensitive search, so "language" does not find "Language"; of two rows with one
// name the first would win.
const SettingDef* FindSetting(const QString& name) {
    for (const auto& s : kTable)
        if (name == QLatin1String(s.name)) return &s;
    return nullptr;
}

} // namespace pixolt
