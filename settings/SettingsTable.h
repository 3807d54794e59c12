#pragma once

#include <QString>
#include <QVariant>

#include <span>

namespace pixolt {

enum class SettingType { Truth, Number, Text };

// One stored value: its name in the store, its type, and the default that
// applies while it is absent (an invalid QVariant where the default is the
// window's own design value, as for the main window's size).
struct SettingDef {
    const char* name;
    SettingType type;
    QVariant defaultValue;
};

// Every value the program reads or writes, in one table.
std::span<const SettingDef> SettingsTable();

// The entry for a name, or nullptr when the name is not in the table.
const SettingDef* FindSetting(const QString& name);

// Names of the values, so that callers never spell them twice.
namespace key {
inline constexpr const char* WidthForm = "WidthForm";
inline constexpr const char* HeightForm = "HeightForm";
inline constexpr const char* MaxWindow = "MaxWindow";
inline constexpr const char* StyleWindow = "StyleWindow";
inline constexpr const char* SaveFoler = "SaveFoler";
inline constexpr const char* ShowGreeting = "ShowGreeting";
inline constexpr const char* Language = "Language";
inline constexpr const char* LanguageSetup = "LanguageSetup";
inline constexpr const char* ShowGrid = "ShowGrid";
inline constexpr const char* JPEG_Quality = "JPEG_Quality";
inline constexpr const char* AutoCheckUpdate = "AutoCheckUpdate";
inline constexpr const char* ShowCheckUpdate = "ShowCheckUpdate";
inline constexpr const char* DownloadUpdate = "DownloadUpdate";
inline constexpr const char* UseFilter = "UseFilter";
inline constexpr const char* NameUseFilter = "NameUseFilter";
inline constexpr const char* UseWatermark = "UseWatermark";
inline constexpr const char* FileName = "FileName";
inline constexpr const char* ReplaceName = "ReplaceName";
inline constexpr const char* NameFile = "NameFile";
inline constexpr const char* ChangeFileName = "ChangeFileName";
inline constexpr const char* Compression_TIFF = "Compression_TIFF";
inline constexpr const char* SizeTable = "SizeTable";
inline constexpr const char* ShowFilterMenu = "ShowFilterMenu";
inline constexpr const char* GridPosition = "GridPosition";
inline constexpr const char* CheckNews = "CheckNews";
// Our own: stand photos upright by their EXIF orientation.
inline constexpr const char* AutoOrient = "AutoOrient";
// Our own: outputs without the source's photo information, or without only
// its location.
inline constexpr const char* StripInfo = "StripInfo";
inline constexpr const char* StripLocation = "StripLocation";
// Our own: the add-folder command also reads the subfolders, and outputs are
// never made larger than their sources.
inline constexpr const char* IncludeSubfolders = "IncludeSubfolders";
inline constexpr const char* ShrinkOnly = "ShrinkOnly";
inline constexpr const char* FileNameTable = "FileNameTable";
inline constexpr const char* FileSize = "FileSize";
inline constexpr const char* FilePath = "FilePath";
inline constexpr const char* ImageSize = "ImageSize";
inline constexpr const char* FileType = "FileType";
inline constexpr const char* CreateDate = "CreateDate";
inline constexpr const char* AttrFile = "AttrFile";
// Our own: where the maker's servers and pages are. Read, never written.
inline constexpr const char* WebHost = "WebHost";
inline constexpr const char* UpdateHost = "UpdateHost";
inline constexpr const char* HomePage = "HomePage";
inline constexpr const char* SocialPage = "SocialPage";
inline constexpr const char* SupportMail = "SupportMail";
} // namespace key

// The seven column-width values, in column order.
inline constexpr const char* ColumnWidthKeys[7] = {
    key::FileNameTable, key::FileSize,   key::FilePath, key::ImageSize,
    key::FileType,      key::CreateDate, key::AttrFile};

} // namespace pixolt
