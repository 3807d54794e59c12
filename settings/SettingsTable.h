#pragma once

#include <QAnyStringView>
#include <QString>
#include <QStringView>
#include <QVariant>

#include <span>

namespace pixolt {

enum class SettingType { Truth, Number, Text };

// A stored value by its name in the store, with its type and the default that
// applies while it is absent. The default is written here and nowhere else:
// the readers, the table below, the settings dialog's controls and the core
// structs that start at a setting's value all take it from the key. The type
// is the key's own, so reading a truth value as a number does not compile.
template <class T> struct Setting {
    const char* name;
    T def{};
    // False where the default is the window's own design value (the main
    // window's size): the table then holds none, and only a stored value counts.
    bool hasDefault = true;

    // Where only the name matters (publishing to the live settings, raw
    // QSettings access in tests), the key stands for its name.
    constexpr operator const char*() const { return name; }
    operator QAnyStringView() const { return QAnyStringView(name); }
};

using TruthSetting = Setting<bool>;
using NumberSetting = Setting<qint32>;
// A view of a literal: QString has no constant form.
using TextSetting = Setting<QStringView>;

template <class T> constexpr Setting<T> WithoutDefault(const char* name) {
    return {name, T{}, false};
}

// One stored value as the table lists it (an invalid QVariant where the key
// has no default).
struct SettingDef {
    const char* name;
    SettingType type;
    QVariant defaultValue;
};

// Every value the program reads or writes, in one table, made from the keys.
std::span<const SettingDef> SettingsTable();

// The entry for a name, or nullptr when the name is not in the table.
const SettingDef* FindSetting(const QString& name);

// The values with their defaults, so that callers never spell a name or a
// default twice.
namespace key {
inline constexpr NumberSetting WidthForm = WithoutDefault<qint32>("WidthForm");
inline constexpr NumberSetting HeightForm = WithoutDefault<qint32>("HeightForm");
inline constexpr TruthSetting MaxWindow{"MaxWindow", false};
inline constexpr NumberSetting StyleWindow{"StyleWindow", 3};
inline constexpr TextSetting SaveFoler{"SaveFoler", {}};
inline constexpr TruthSetting ShowGreeting{"ShowGreeting", false};
inline constexpr NumberSetting Language{"Language", 0};
inline constexpr TextSetting LanguageSetup = WithoutDefault<QStringView>("LanguageSetup");
inline constexpr TruthSetting ShowGrid{"ShowGrid", true};
inline constexpr NumberSetting JPEG_Quality{"JPEG_Quality", 80};
inline constexpr TruthSetting AutoCheckUpdate{"AutoCheckUpdate", false};
inline constexpr TruthSetting ShowCheckUpdate{"ShowCheckUpdate", false};
inline constexpr TruthSetting DownloadUpdate{"DownloadUpdate", false};
inline constexpr TruthSetting UseFilter{"UseFilter", false};
inline constexpr TruthSetting NameUseFilter{"NameUseFilter", false};
inline constexpr TruthSetting UseWatermark{"UseWatermark", false};
// 0 text before the name, 1 after it, 2 keep the name.
inline constexpr NumberSetting FileName{"FileName", 2};
inline constexpr TextSetting ReplaceName{"ReplaceName", {}};
inline constexpr TextSetting NameFile{"NameFile", {}};
inline constexpr TruthSetting ChangeFileName{"ChangeFileName", false};
// 0 LZW, 1 CCITT3, 2 CCITT4, 3 RLE, 4 none.
inline constexpr NumberSetting Compression_TIFF{"Compression_TIFF", 4};
inline constexpr NumberSetting SizeTable{"SizeTable", 0};
inline constexpr TruthSetting ShowFilterMenu{"ShowFilterMenu", false};
inline constexpr TruthSetting GridPosition{"GridPosition", false};
inline constexpr TruthSetting CheckNews{"CheckNews", true};
// Our own: stand photos upright by their EXIF orientation.
inline constexpr TruthSetting AutoOrient{"AutoOrient", true};
// Our own: outputs without the source's photo information, or without only
// its location.
inline constexpr TruthSetting StripInfo{"StripInfo", false};
inline constexpr TruthSetting StripLocation{"StripLocation", false};
// Our own: the add-folder command also reads the subfolders, and outputs are
// never made larger than their sources.
inline constexpr TruthSetting IncludeSubfolders{"IncludeSubfolders", false};
inline constexpr TruthSetting ShrinkOnly{"ShrinkOnly", false};
// Our own: an animated GIF or WebP source gives its first frame alone, as
// before animations were kept.
inline constexpr TruthSetting FirstFrameOnly{"FirstFrameOnly", false};
// Our own: a name template for the outputs (empty: none, the renaming rules
// above hold), and which time the outputs get: 0 the time of writing, 1 the
// source's modification time, 2 the photo's capture time.
inline constexpr TextSetting NameTemplate{"NameTemplate", {}};
inline constexpr NumberSetting KeepDates{"KeepDates", 0};
// Our own: the list's thumbnails are read from and written to the desktop's
// shared thumbnail cache.
inline constexpr TruthSetting UseThumbnailCache{"UseThumbnailCache", true};
inline constexpr NumberSetting FileNameTable{"FileNameTable", 213};
inline constexpr NumberSetting FileSize{"FileSize", 100};
inline constexpr NumberSetting FilePath{"FilePath", 150};
inline constexpr NumberSetting ImageSize{"ImageSize", 150};
inline constexpr NumberSetting FileType{"FileType", 100};
inline constexpr NumberSetting CreateDate{"CreateDate", 130};
inline constexpr NumberSetting AttrFile{"AttrFile", 90};
// Our own: where the maker's servers and pages are. Read, never written.
inline constexpr TextSetting WebHost{"WebHost", u"www.quorna.com"};
inline constexpr TextSetting UpdateHost{"UpdateHost", u"update.quorna.com"};
inline constexpr TextSetting HomePage{"HomePage", u"http://www.quorna.com"};
inline constexpr TextSetting SocialPage{"SocialPage", u"https://twitter.com/quorna"};
inline constexpr TextSetting SupportMail{"SupportMail", u"support@quorna.com"};
} // namespace key

// The seven column-width values, in column order.
inline constexpr NumberSetting ColumnWidthKeys[7] = {
    key::FileNameTable, key::FileSize,   key::FilePath, key::ImageSize,
    key::FileType,      key::CreateDate, key::AttrFile};

} // namespace pixolt
