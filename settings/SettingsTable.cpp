#include "settings/SettingsTable.h"

#include <array>

namespace pixolt {

namespace {

// A table entry from a key; a key without a default gives an invalid QVariant.
SettingDef Def(const TruthSetting& s) {
    return {s.name, SettingType::Truth, s.hasDefault ? QVariant(s.def) : QVariant()};
}
SettingDef Def(const NumberSetting& s) {
    return {s.name, SettingType::Number, s.hasDefault ? QVariant(s.def) : QVariant()};
}
SettingDef Def(const TextSetting& s) {
    return {s.name, SettingType::Text, s.hasDefault ? QVariant(s.def.toString()) : QVariant()};
}

const std::array<SettingDef, 46> kTable = {{
    // The main window and the welcome window.
    Def(key::WidthForm),
    Def(key::HeightForm),
    Def(key::MaxWindow),
    Def(key::StyleWindow),
    Def(key::SaveFoler),
    Def(key::ShowGreeting),
    Def(key::Language),
    Def(key::LanguageSetup),
    // The settings dialog, in the order its OK button writes them.
    Def(key::ShowGrid),
    Def(key::JPEG_Quality),
    Def(key::AutoCheckUpdate),
    Def(key::ShowCheckUpdate),
    Def(key::DownloadUpdate),
    Def(key::UseFilter),
    Def(key::NameUseFilter),
    Def(key::UseWatermark),
    Def(key::FileName),
    Def(key::ReplaceName),
    Def(key::NameFile),
    Def(key::ChangeFileName),
    Def(key::Compression_TIFF),
    Def(key::SizeTable),
    Def(key::ShowFilterMenu),
    Def(key::GridPosition),
    Def(key::CheckNews),
    Def(key::AutoOrient),
    Def(key::StripInfo),
    Def(key::StripLocation),
    Def(key::IncludeSubfolders),
    Def(key::ShrinkOnly),
    Def(key::FirstFrameOnly),
    Def(key::NameTemplate),
    Def(key::KeepDates),
    Def(key::UseThumbnailCache),
    // Column widths of the image list.
    Def(key::FileNameTable),
    Def(key::FileSize),
    Def(key::FilePath),
    Def(key::ImageSize),
    Def(key::FileType),
    Def(key::CreateDate),
    Def(key::AttrFile),
    // The maker's servers and pages.
    Def(key::WebHost),
    Def(key::UpdateHost),
    Def(key::HomePage),
    Def(key::SocialPage),
    Def(key::SupportMail),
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
