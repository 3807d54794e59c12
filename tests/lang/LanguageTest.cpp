#include "lang/Language.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

using namespace pixolt;

namespace {

struct KeyGroup {
    std::string_view ending;
    std::size_t size;
    QString stems; // comma-separated
};

// The catalogue's keys in their order: four groups of stems sharing an ending,
// then the keys that are named after their controls, then the failure kinds.
std::vector<std::string> ExpectedKeys() {
    const KeyGroup groups[] = {
        {"MenuLng", 23,
         "File, OpenFile, OpenDir, DeleteFile, DeleteALLFile, Options, Exit, View, SmallIcon, "
         "List, Table, Edit, RotateLeft90, RotateRight90, MirrorTB, MirrorLR, Filters, NoFilters, "
         "Help, Contents, CheckNewVersion, SendMessage, VisitWEB"},
        {"LVLng", 17,
         "Name, Size, Path, ImageProperties, Type, CreationDate, Attributes, Image, Information, "
         "Width, Height, SetSize, Ratio, PredefinedHeight, OutPut, SaveImage, StartConvert"},
        {"OptLng", 46,
         "Basic, Image, Language, Update, Additional, FileName, GridTable, Text, NewFileName, "
         "ChangeFile, Reverses, TextBefore, TextAfter, TextNotChange, QualityJPEG, TIFFQuality, "
         "NoneTIFFQuality, CheckAutomatically, Notify, ShowTrayMes, DownloadUpdate, "
         "DownloadArchiveUpdate, UseFilter, UseNameFilter, UseWatermark, Menu, MarkFilter, "
         "SizeTable, SmallTable, MiddleTable, LargeTable, Welcome, WelcomeNotShow, Cancel, "
         "Property, Value, ViewImage, TextWatermark, Transparency, ChooseFont, ChooseColor, Font, "
         "Size, Color, Cursor, Apply"},
        {"Lng", 39,
         "BasicOpt1, News, NewsCheck, StandartSize, OriginalSize, ScreenSize, KeepOrgSize, "
         "SavingFormat, Properties, Watermark, Filterbar, Yes, No, Pictures, Modified, ErrorMes, "
         "ErrorMesParam, NotFoundVersion, LoadFiles, LoadingFiles, FormatFiles, FileExists, "
         "SelectAction, Overwrite, OverwriteAll, Rename, RenameAll, Skip, SkipAll, "
         "SelectDirectory, CreateDir, Developer, HomePageLabel, NoInternetConnection, "
         "AvailableNewVersion, ForNewVersion, UpgradeVersion, LatestVersionNewVersion, Welcome"},
    };

    std::vector<std::string> keys;
    for (const KeyGroup& group : groups) {
        const QStringList stems = group.stems.split(", ");
        EXPECT_EQ(std::size_t(stems.size()), group.size) << group.ending;
        for (const QString& stem : stems)
            keys.push_back(stem.toStdString() + std::string(group.ending));
    }
    for (std::string_view whole :
         {"AboutButton", "GridLanguage", "LbGridLanguage", "NewVersionLng1", "NewVersionLng2"})
        keys.emplace_back(whole);
    for (int i = 1; i <= 12; ++i)
        keys.push_back("WelcomeLng" + std::to_string(i));
    // Why an image gave no output, one key per kind.
    for (std::string_view kind :
         {"Parameters", "Read", "NotImage", "Decode", "TooLarge", "OutputFormat", "TargetSize",
          "Draw", "Encode", "Write", "Stopped"})
        keys.push_back("Fail" + std::string(kind) + "Lng");
    keys.push_back("AutoOrientLng");
    keys.push_back("StripInfoLng");
    keys.push_back("StripLocationLng");
    keys.push_back("FailNameLng");
    for (std::string_view cause :
         {"NoSpace", "Quota", "ReadOnly", "Denied", "FileSize", "NoFile", "IsFolder", "NotRegular",
          "Empty", "PixelLimit", "FrameLimit", "NoSuchOutput", "OnlyRead", "Extension", "NoNumber"})
        keys.push_back("Fail" + std::string(cause) + "Lng");
    for (std::string_view size : {"NoSource", "TooLarge", "NoArea", "BeyondLimit"})
        keys.push_back("Size" + std::string(size) + "Lng");
    for (std::string_view text :
         {"ReportWrittenLng", "ReportMoreLng", "SkippedLeadLng", "FailBadNameLng", "NameReplaceLng",
          "NameAddedLng", "NameOutsideLng"})
        keys.emplace_back(text);
    for (std::string_view online :
         {"NetAddressLng", "NetTimeoutLng", "NetTooLargeLng", "NetHttpLng", "NetErrorLng",
          "NetNoAnswerLng", "UpdateMissingLng", "NewsMissingLng", "NewsNotNumberLng"})
        keys.emplace_back(online);
    for (std::string_view stop :
         {"StopConvert", "StopRunCaption", "StopRunQuestion", "StoppedAfter"})
        keys.push_back(std::string(stop) + "Lng");
    keys.push_back("IncludeSubfoldersLng");
    keys.push_back("ShrinkOnlyLng");
    for (std::string_view set : {"FailSameNameLng", "LimitMissedLng", "LimitMissedPlainLng"})
        keys.emplace_back(set);
    for (std::string_view logo :
         {"FailLogo",       "LogoWatermarkOpt", "LogoFileOpt",  "ChooseLogoOpt",  "RemoveLogoOpt",
          "LogoFilterOpt",  "LogoOpacityOpt",   "LogoWidthOpt", "LogoPercentOpt", "LogoPixelsOpt",
          "LogoAnchorOpt",  "LogoOffsetOpt",    "LogoTopLeft",  "LogoTop",        "LogoTopRight",
          "LogoLeft",       "LogoCenter",       "LogoRight",    "LogoBottomLeft", "LogoBottom",
          "LogoBottomRight"})
        keys.push_back(std::string(logo) + "Lng");
    for (std::string_view name :
         {"NameTplUnknown", "NameTplNoFormat", "NameTplNumber", "NameTplDate", "NameTplOpen",
          "NameTplClose", "NameTplChar", "NameTplBlank", "NameTplDots", "NameTemplateBad",
          "FailKeepDate", "NameTemplateOpt", "NameTemplateHint", "NameExample", "NameExampleBad",
          "KeepDatesOpt", "KeepDatesOff", "KeepDatesModified", "KeepDatesCapture"})
        keys.push_back(std::string(name) + "Lng");
    keys.push_back("TypeAvifLng");
    keys.push_back("TypeJxlLng");
    keys.push_back("QualityFormatsLng");
    keys.push_back("UseThumbnailCacheLng");
    for (std::string_view mode :
         {"SizeMode", "SizeModeRules", "SizeModeFit", "SizeModeFill", "SizeModePad",
          "SizeModePercent", "SizeModeLongEdge", "SizeModeShortEdge", "SizeModeMegapixels",
          "Anchor", "AnchorAttention", "PadColor", "PadColorChoose", "PadTransparent", "Percent",
          "Edge", "Megapixels", "FailModeNumber"})
        keys.push_back(std::string(mode) + "Lng");
    for (std::string_view preset :
         {"Preset",        "PresetNone",        "PresetSave",      "PresetRename",
          "PresetNameAsk", "PresetReplace",     "PresetExists",    "PresetDeleteAsk",
          "PresetMissing", "PresetNameBad",     "PresetNameEmpty", "PresetNameSeparator",
          "PresetNameDot", "PresetNameControl", "PresetNameLong",  "SaveJobMenu",
          "OpenJobMenu",   "JobFiles",          "JobFileRefused",  "JobFileNotWritten",
          "JobEditsKept"})
        keys.push_back(std::string(preset) + "Lng");
    for (std::string_view frames : {"FirstFrameOf", "AnimationCut", "FramesMark", "FramesProperty",
                                    "FramesValue", "FirstFrameOnly"})
        keys.push_back(std::string(frames) + "Lng");
    for (std::string_view outputs :
         {"Button",  "Tip",     "LimitTip",       "Title",       "Size",      "Format",
          "Quality", "Name",    "SizeEdit",       "NameHint",    "FirstName", "Add",
          "Remove",  "MaxSize", "MaxSizeFormats", "KeepSmaller", "Ok",        "BadSize",
          "BadName", "Clash",   "OverLimit"})
        keys.push_back("Outputs" + std::string(outputs) + "Lng");
    return keys;
}

QString Text(std::string_view key, int language) {
    return LangText(key, language);
}

bool HasCyrillic(const QString& s) {
    for (QChar c : s)
        if (c.unicode() >= 0x0400 && c.unicode() <= 0x04FF) return true;
    return false;
}

} // namespace

TEST(LangKeysTest, AreTheCatalogueKeysInOrder) {
    const std::vector<std::string> expected = ExpectedKeys();
    ASSERT_EQ(expected.size(), 311u);

    std::vector<std::string> actual;
    for (std::string_view key : LangKeys())
        actual.emplace_back(key);
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(actual[i], expected[i]) << "position " << i;
}

TEST(LangTextTest, EveryKeyHasATextInBothLanguages) {
    for (std::string_view key : LangKeys()) {
        const QString russian = Text(key, kRussian);
        const QString english = Text(key, kEnglish);
        EXPECT_FALSE(russian.trimmed().isEmpty()) << key;
        EXPECT_FALSE(english.trimmed().isEmpty()) << key;
        // A swapped or untranslated entry shows up as Latin Russian or Cyrillic English.
        EXPECT_TRUE(HasCyrillic(russian)) << key;
        EXPECT_FALSE(HasCyrillic(english)) << key;
    }
}

TEST(LangTextTest, AcceleratorsAreWellFormedAndPresentInBothLanguages) {
    for (std::string_view key : LangKeys()) {
        for (int language : {kRussian, kEnglish}) {
            const QString text = Text(key, language);
            const qsizetype amp = text.indexOf(u'&');
            if (amp < 0) continue;
            EXPECT_EQ(text.count(u'&'), 1) << key;
            ASSERT_LT(amp + 1, text.size()) << key;
            EXPECT_TRUE(text.at(amp + 1).isLetter()) << key;
        }
        EXPECT_EQ(Text(key, kRussian).contains(u'&'), Text(key, kEnglish).contains(u'&')) << key;
    }
}

TEST(LangTextTest, IndexOneIsEnglishAndEveryOtherIndexRussian) {
    const struct {
        int index;
        const char16_t* exit;
    } cases[] = {
        {1, u"Exit"}, {0, u"Выход"}, {2, u"Выход"}, {-1, u"Выход"}, {1000, u"Выход"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text("ExitMenuLng", c.index), QString::fromUtf16(c.exit)) << c.index;

    for (std::string_view key : LangKeys())
        for (int index : {2, -1, 5})
            EXPECT_EQ(Text(key, index), Text(key, kRussian)) << key << " index " << index;
}

TEST(LangTextTest, UnknownKeysGiveAnEmptyText) {
    for (std::string_view key : {"", "NoSuchKeyLng", "FileMenuLn", "FileMenuLngX", "filemenulng",
                                 "WelcomeLng13", " Lng"}) {
        for (int language : {kRussian, kEnglish})
            EXPECT_TRUE(Text(key, language).isEmpty()) << "'" << key << "'";
    }
}

TEST(LangTextTest, RussianTextsMatchTheWindowLayouts) {
    const struct {
        std::string_view key;
        const char16_t* russian;
    } cases[] = {
        {"FileMenuLng", u"&Файл"},
        {"FiltersMenuLng", u"&Фильтры"},
        {"SmallIconMenuLng", u"Маленькие иконки"},
        {"RotateLeft90MenuLng", u"Повернуть влево на 90°"},
        {"MirrorTBMenuLng", u"Зеркально отразить (сверху  вниз)"},
        {"MirrorLRMenuLng", u"Зеркально отразить (слева направо)"},
        {"AboutButton", u"О программе"},
        {"SaveImageLVLng", u"Сохранить изображение: "},
        {"BasicOptLng", u"            Основные            "},
        {"BasicOpt1Lng", u"Основные"},
        {"TransparencyOptLng", u"Прозрачность: "},
        {"NoneTIFFQualityOptLng", u"Нет"},
        {"KeepOrgSizeLng", u"Как у исходного изображения"},
        {"StandartSizeLng", u"Выбрать станартный размер"},
        {"FileExistsLng", u"Файл создан"},
        {"SelectActionLng", u"Выберите действие: "},
        {"SkipAllLng", u"Пропустить все"},
        {"NewVersionLng1", u"Доступно обновление Quorna - Pixolt X"},
        {"WelcomeLng2", u"Размер фотографии"},
        {"WelcomeLng12", u"Дальше"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text(c.key, kRussian), QString::fromUtf16(c.russian)) << c.key;

    EXPECT_EQ(Text("WelcomeLng1", kRussian).count(u'\n'), 3);
    EXPECT_EQ(Text("WelcomeLng", kRussian) + "Quorna - Pixolt X",
              QString::fromUtf16(u"Вас приветвует Quorna - Pixolt X"));
    EXPECT_EQ(Text("LanguageOptLng", kRussian) + ":", QString::fromUtf16(u"Язык:"));
    EXPECT_EQ(Text("NewsLng", kRussian) + ":", QString::fromUtf16(u"Новости:"));
}

// Texts that a value is appended to directly must leave room for it, and the
// text that follows a path must start with a blank.
TEST(LangTextTest, TextsCombinedWithValuesReadApart) {
    for (int language : {kRussian, kEnglish}) {
        for (std::string_view key :
             {"PicturesLng", "ModifiedLng", "SavingFormatLng", "FilterbarLng", "ScreenSizeLng",
              "WelcomeLng", "FontOptLng", "TransparencyOptLng", "ColorOptLng"})
            EXPECT_TRUE(Text(key, language).endsWith(u' ')) << key << " language " << language;
        EXPECT_TRUE(Text("NotFoundVersionLng", language).startsWith(u' ')) << language;
    }
    EXPECT_EQ(Text("SavingFormatLng", kEnglish) + "JPG", "Output format: JPG");
    EXPECT_EQ(Text("ModifiedLng", kEnglish) + "3\\12", "Processed: 3\\12");
}

// The texts are handed out over static data; changing a returned text must not
// reach the catalogue.
TEST(LangTextTest, ChangingAReturnedTextLeavesTheCatalogueIntact) {
    QString text = Text("PicturesLng", kEnglish);
    text.append("12");
    text[0] = u'X';
    EXPECT_EQ(Text("PicturesLng", kEnglish), "Images: ");
}
