#include "lang/Language.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace pixolt {

namespace {

// One catalogue entry. The texts are UTF-16 literals so that a lookup can hand
// out a QString over static data: no conversion, no allocation, nothing shared
// that a second thread could see half-built.
struct Entry {
    std::string_view key;
    std::u16string_view russian;
    std::u16string_view english;
};

// Catalogue order is the order callers see in LangKeys(). The Russian texts are
// the ones the window layouts were drawn with; several texts end in a blank or a
// colon because the caller appends a value to them directly (a number, a format
// word, a font name, the product title).
// New keys are appended in a block of their own; the lookup index below is
// built by the compiler, so the catalogue has no fixed size.
constexpr auto kEntries = std::to_array<Entry>({
    // Main menu, pop-up menu and the orientation buttons' hints.
    {"FileMenuLng", u"&Файл", u"&File"},
    {"OpenFileMenuLng", u"Добавить файл", u"Add file"},
    {"OpenDirMenuLng", u"Добавить папку", u"Add folder"},
    {"DeleteFileMenuLng", u"Удалить", u"Delete"},
    {"DeleteALLFileMenuLng", u"Удалить все", u"Delete all"},
    {"OptionsMenuLng", u"Настройки", u"Settings"},
    {"ExitMenuLng", u"Выход", u"Exit"},
    {"ViewMenuLng", u"&Вид", u"&View"},
    {"SmallIconMenuLng", u"Маленькие иконки", u"Small icons"},
    {"ListMenuLng", u"Список", u"List"},
    {"TableMenuLng", u"Таблица", u"Table"},
    {"EditMenuLng", u"&Редактировать", u"&Edit"},
    {"RotateLeft90MenuLng", u"Повернуть влево на 90°", u"Rotate left 90°"},
    {"RotateRight90MenuLng", u"Повернуть вправо на 90°", u"Rotate right 90°"},
    {"MirrorTBMenuLng", u"Зеркально отразить (сверху  вниз)", u"Flip vertically (top to bottom)"},
    {"MirrorLRMenuLng", u"Зеркально отразить (слева направо)",
     u"Mirror horizontally (left to right)"},
    // "&File" already takes F, so the English filter menu uses the next letter.
    {"FiltersMenuLng", u"&Фильтры", u"F&ilters"},
    {"NoFiltersMenuLng", u"Без фильтра", u"No filter"},
    {"HelpMenuLng", u"&Помощь", u"&Help"},
    {"ContentsMenuLng", u"Справка", u"Help contents"},
    {"CheckNewVersionMenuLng", u"Проверить обновления", u"Check for updates"},
    {"SendMessageMenuLng", u"Написать нам", u"Contact us"},
    {"VisitWEBMenuLng", u"Посетить официальный сайт", u"Visit the official website"},

    // Image list columns, property names and the main window's job controls.
    {"NameLVLng", u"Имя файла", u"File name"},
    {"SizeLVLng", u"Размер файла", u"File size"},
    {"PathLVLng", u"Путь", u"Path"},
    {"ImagePropertiesLVLng", u"Размер изображения", u"Image size"},
    {"TypeLVLng", u"Тип файла", u"File type"},
    {"CreationDateLVLng", u"Дата создания", u"Date created"},
    {"AttributesLVLng", u"Атрибуты", u"Attributes"},
    {"ImageLVLng", u"Изображение", u"Image"},
    {"InformationLVLng", u"Информация", u"Information"},
    {"WidthLVLng", u"Ширина", u"Width"},
    {"HeightLVLng", u"Высота", u"Height"},
    {"SetSizeLVLng", u"Установить размер:", u"Set size:"},
    {"RatioLVLng", u"Сохранять соотношение сторон", u"Keep aspect ratio"},
    {"PredefinedHeightLVLng", u"Фиксированная высота", u"Fixed height"},
    {"OutPutLVLng", u"Формат изображения:", u"Image format:"},
    {"SaveImageLVLng", u"Сохранить изображение: ", u"Save images to: "},
    {"StartConvertLVLng", u"Начать", u"Start"},

    // Settings dialog, properties window, viewer and watermark window.
    // The padding of the first page button is how the layout sizes that button.
    {"BasicOptLng", u"            Основные            ", u"General"},
    {"ImageOptLng", u"Изображение", u"Image"},
    {"LanguageOptLng", u"Язык", u"Language"},
    {"UpdateOptLng", u"Обновления", u"Updates"},
    {"AdditionalOptLng", u"Дополнительно", u"Advanced"},
    {"FileNameOptLng", u"Имя файла:", u"File name:"},
    {"GridTableOptLng", u"Отображать сетку в таблице", u"Show grid lines in the table"},
    {"TextOptLng", u"Текст:", u"Text:"},
    {"NewFileNameOptLng", u"Заменить имя файла:", u"Replace file name:"},
    {"ChangeFileOptLng", u"Изменить имя файла", u"Change file name"},
    {"ReversesOptLng", u"Полностью изменяет конечное имя файла.",
     u"Replaces the whole name of the output file."},
    {"TextBeforeOptLng", u"Добавить текст перед названием", u"Add text before the name"},
    {"TextAfterOptLng", u"Добавить текст после названия", u"Add text after the name"},
    {"TextNotChangeOptLng", u"Не менять имя файла", u"Keep the file name"},
    {"QualityJPEGOptLng", u"Качество JPEG:", u"JPEG quality:"},
    {"TIFFQualityOptLng", u"TIFF сжатие:", u"TIFF compression:"},
    {"NoneTIFFQualityOptLng", u"Нет", u"None"},
    {"CheckAutomaticallyOptLng", u"Автоматически проверять наличие обновлений",
     u"Check for updates automatically"},
    {"NotifyOptLng", u"Оповещать о новой версии", u"Notify me about a new version"},
    {"ShowTrayMesOptLng", u"Показывать сообщение в системном трее.",
     u"Shows a message in the notification area."},
    {"DownloadUpdateOptLng", u"Загружать архив с обновлением", u"Download the update archive"},
    {"DownloadArchiveUpdateOptLng", u"Загрузка архива осуществляется через браузер.",
     u"The archive is downloaded by your web browser."},
    {"UseFilterOptLng", u"Показывать использование фильтра", u"Show whether a filter is used"},
    {"UseNameFilterOptLng", u"Показывать название используемого фильтра",
     u"Show the name of the filter used"},
    {"UseWatermarkOptLng", u"Показывать наличие водяного знака",
     u"Show whether a watermark is set"},
    {"MenuOptLng", u"Меню:", u"Menu:"},
    {"MarkFilterOptLng", u"Отмечать выбранный фильтр в меню",
     u"Mark the chosen filter in the menu"},
    {"SizeTableOptLng", u"Размер таблицы:", u"Table size:"},
    {"SmallTableOptLng", u"Маленький", u"Small"},
    {"MiddleTableOptLng", u"Средний", u"Medium"},
    {"LargeTableOptLng", u"Большой", u"Large"},
    {"WelcomeOptLng", u"Окно приветствия:", u"Welcome window:"},
    {"WelcomeNotShowOptLng", u"Не показывать при каждом запуске программы",
     u"Do not show it every time the program starts"},
    {"CancelOptLng", u"Отменить", u"Cancel"},
    {"PropertyOptLng", u"Свойство", u"Property"},
    {"ValueOptLng", u"Значение", u"Value"},
    {"ViewImageOptLng", u"Просмотр изображения", u"Image viewer"},
    {"TextWatermarkOptLng", u"Текст", u"Text"},
    {"TransparencyOptLng", u"Прозрачность: ", u"Transparency: "},
    {"ChooseFontOptLng", u"Выбрать шрифт", u"Choose font"},
    {"ChooseColorOptLng", u"Выбрать цвет", u"Choose color"},
    {"FontOptLng", u"Шрифт: ", u"Font: "},
    {"SizeOptLng", u"Размер:", u"Size: "},
    {"ColorOptLng", u"Цвет: ", u"Color: "},
    {"CursorOptLng", u"Курсор:", u"Cursor:"},
    {"ApplyOptLng", u"Применить", u"Apply"},

    // Lists, status bar, dialogs and messages.
    {"BasicOpt1Lng", u"Основные", u"General"},
    {"NewsLng", u"Новости", u"News"},
    {"NewsCheckLng", u"Показывать новости, акции и т.д.", u"Show news, special offers, etc."},
    {"StandartSizeLng", u"Выбрать станартный размер", u"Choose a standard size"},
    {"OriginalSizeLng", u"Оригинальный размер", u"Original size"},
    // The screen resolution "[WxH]" follows directly.
    {"ScreenSizeLng", u"Размер экрана ", u"Screen size "},
    {"KeepOrgSizeLng", u"Как у исходного изображения", u"Same as source image"},
    // A format word ("JPG", "TIFF", ...) follows directly.
    {"SavingFormatLng", u"Формат сохранения: ", u"Output format: "},
    {"PropertiesLng", u"Свойства", u"Properties"},
    {"WatermarkLng", u"Наложение водяного знака", u"Watermark"},
    // Followed directly by YesLng or NoLng.
    {"FilterbarLng", u"Фильтр: ", u"Filter: "},
    {"YesLng", u"Да", u"Yes"},
    {"NoLng", u"Нет", u"No"},
    // Followed directly by the number of listed images.
    {"PicturesLng", u"Изображений: ", u"Images: "},
    // Followed directly by "done\total" during a run, or by "0".
    {"ModifiedLng", u"Обработано: ", u"Processed: "},
    {"ErrorMesLng", u"Ошибка", u"Error"},
    {"ErrorMesParamLng",
     u"Не все параметры заданы. Укажите ширину, высоту и папку для сохранения "
     u"и добавьте изображения в список.",
     u"Some parameters are missing. Enter the width, the height and the output folder, "
     u"and add images to the list."},
    // Ends the message "<file caption> <path>", hence the leading blank.
    {"NotFoundVersionLng", u" не найден.", u" was not found."},
    {"LoadFilesLng", u"Загрузка файлов", u"Loading files"},
    {"LoadingFilesLng", u"Загружаю: ", u"Loading: "},
    {"FormatFilesLng", u"Формат:", u"Format:"},
    {"FileExistsLng", u"Файл создан", u"File already exists"},
    {"SelectActionLng", u"Выберите действие: ", u"Choose an action: "},
    {"OverwriteLng", u"Перезаписать", u"Overwrite"},
    {"OverwriteAllLng", u"Перезаписать все", u"Overwrite all"},
    {"RenameLng", u"Переименовать", u"Rename"},
    {"RenameAllLng", u"Переименовать все", u"Rename all"},
    {"SkipLng", u"Пропустить", u"Skip"},
    {"SkipAllLng", u"Пропустить все", u"Skip all"},
    {"SelectDirectoryLng", u"Выберите папку", u"Select a folder"},
    {"CreateDirLng", u"Создать папку", u"Create folder"},
    {"DeveloperLng", u"Разработчик:", u"Developer:"},
    {"HomePageLabelLng", u"Домашняя страница:", u"Home page:"},
    {"NoInternetConnectionLng",
     u"Не удалось подключиться к серверу. Проверьте подключение к Интернету.",
     u"Could not connect to the server. Please check your internet connection."},
    // Balloon: "<AvailableNewVersion> (<version>) <ForNewVersion> Quorna - Pixolt X".
    {"AvailableNewVersionLng", u"Доступна новая версия", u"New version available"},
    {"ForNewVersionLng", u"программы", u"for"},
    {"UpgradeVersionLng", u"Проверка обновлений", u"Update check"},
    {"LatestVersionNewVersionLng", u"У вас установлена последняя версия программы.",
     u"You already have the latest version of the program."},
    // The product title follows directly.
    {"WelcomeLng", u"Вас приветвует ", u"Welcome to "},

    // Keys named after their controls.
    {"AboutButton", u"О программе", u"About"},
    {"GridLanguage", u"Сетка:", u"Grid:"},
    {"LbGridLanguage", u"Запоминать размер сетки таблицы", u"Remember the table's column widths"},
    {"NewVersionLng1", u"Доступно обновление Quorna - Pixolt X",
     u"Update available for Quorna - Pixolt X"},
    {"NewVersionLng2", u"Перейти на сайт для загрузки", u"Go to the download page"},
    // Welcome window texts follow its label order, in which the first page's
    // description comes before that page's heading.
    {"WelcomeLng1",
     u"Меняйте масштаб нескольких изображений одновременно.\n"
     u"Изменяйте размеры изображений сохраняя качество для \n"
     u"отправки по электронной почте, загрузки в социальные\n"
     u"сети, экономии места на диске или любых других целей.",
     u"Resize many images at once.\n"
     u"Change the size of your pictures and keep their quality\n"
     u"to send them by e-mail, post them on social networks,\n"
     u"save disk space or for any other purpose."},
    {"WelcomeLng2", u"Размер фотографии", u"Photo size"},
    {"WelcomeLng3", u"Название", u"Naming"},
    {"WelcomeLng4", u"Переименуйте все фотографии по заданному шаблону.",
     u"Rename all your photos by a pattern you choose."},
    {"WelcomeLng5", u"Фильтры", u"Filters"},
    {"WelcomeLng6", u"Используйте встроенные фильтры для обработки фото.",
     u"Touch up your photos with the built-in filters."},
    {"WelcomeLng7", u"Поворот и зеркальное отражение изображения", u"Rotate and mirror images"},
    {"WelcomeLng8", u"Меняйте ориентацию изображений одним кликом.",
     u"Change the orientation of your images in one click."},
    {"WelcomeLng9", u"Обновления", u"Updates"},
    {"WelcomeLng10", u"Получайте уведомления о новых версиях программы.",
     u"Get notified when a new version of the program comes out."},
    {"WelcomeLng11", u"Больше не показывать", u"Don't show again"},
    {"WelcomeLng12", u"Дальше", u"Next"},

    // Why an image gave no output, one text per kind of failure; the file
    // and the library's own words follow it.
    {"FailParametersLng", u"параметры задания не позволяют сохранить файл",
     u"the job's parameters give no output"},
    {"FailReadLng", u"не удаётся открыть файл", u"cannot open the file"},
    {"FailNotImageLng", u"файл не является изображением поддерживаемого формата",
     u"not a supported image"},
    {"FailDecodeLng", u"файл повреждён или не читается", u"the file cannot be decoded"},
    {"FailTooLargeLng", u"изображение слишком велико", u"image too large"},
    {"FailOutputFormatLng", u"нет формата сохранения", u"no output format"},
    {"FailTargetSizeLng", u"размер нового изображения недопустим", u"unusable output size"},
    {"FailDrawLng", u"не удалось построить изображение", u"the picture could not be drawn"},
    {"FailEncodeLng", u"не удалось закодировать изображение", u"the picture could not be encoded"},
    {"FailWriteLng", u"не удаётся записать", u"cannot write"},
    {"FailStoppedLng", u"преобразование остановлено", u"the run was stopped"},
    // The options' check box that stands photos upright by their EXIF orientation.
    {"AutoOrientLng", u"Поворачивать фотографии по данным EXIF",
     u"Turn photos upright by their EXIF orientation"},
    // The options' check boxes that keep the source's photo information out
    // of the outputs, all of it or only the location.
    {"StripInfoLng", u"Удалять сведения о снимке (EXIF, XMP, IPTC)",
     u"Remove photo information (EXIF, XMP, IPTC)"},
    {"StripLocationLng", u"Удалять только местоположение (GPS)", u"Remove only the location (GPS)"},
    // A row whose output name, made with the renaming settings of its moment,
    // would lie outside the output folder; the offending text follows.
    {"FailNameLng", u"имя файла вывело бы его из папки сохранения",
     u"the file name would lead out of the output folder"},
    // Why a write failed, from the system's error.
    {"FailNoSpaceLng", u"на диске нет места", u"no space left on the disk"},
    {"FailQuotaLng", u"превышена дисковая квота", u"disk quota exceeded"},
    {"FailReadOnlyLng", u"файловая система доступна только для чтения", u"read-only file system"},
    {"FailDeniedLng", u"нет доступа", u"permission denied"},
    {"FailFileSizeLng", u"файл больше, чем разрешено", u"file too large"},
    {"FailNoFileLng", u"нет такого файла или папки", u"no such file or folder"},
    {"FailIsFolderLng", u"это папка", u"is a folder"},
    {"FailNotRegularLng", u"это не обычный файл", u"not a regular file"},
    // The program's own reasons, with their values.
    {"FailEmptyLng", u"файл пуст", u"empty file"},
    {"FailPixelLimitLng", u"%1 × %2 пикселей — больше предела в %3 млн",
     u"%1 x %2 pixels exceed the limit of %3 million"},
    {"FailFrameLimitLng",
     u"%1 кадров по %2 × %3 пикселей — больше предела анимации в %4 млн пикселей",
     u"%1 frames of %2 x %3 pixels exceed the animation limit of %4 million pixels"},
    {"FailNoSuchOutputLng", u"нет формата сохранения с номером %1",
     u"there is no output format %1"},
    {"FailOnlyReadLng", u"%1 (этот формат программа только читает)", u"%1"},
    {"FailExtensionLng", u"его расширение не относится к форматам сохранения",
     u"its extension is not one of the output formats"},
    {"FailNoNumberLng", u"в поле ширины или высоты нет числа",
     u"the width or height field holds no number"},
    {"SizeNoSourceLng", u"у исходного изображения нет размера, от которого считать новый",
     u"the source has no size to derive the output size from"},
    {"SizeTooLargeLng", u"новый размер слишком велик", u"the output size is too large"},
    {"SizeNoAreaLng", u"новый размер %1 × %2 не имеет площади",
     u"the output size %1 x %2 has no area"},
    {"SizeBeyondLimitLng", u"новый размер %1 × %2 слишком велик для одного изображения",
     u"the output size %1 x %2 is too large for one picture"},
    // The end-of-run report, the skipped-files message and the refused name.
    {"ReportWrittenLng", u"Записано файлов: %1 из %2. Не преобразованы:",
     u"%1 of %2 files were written. Not converted:"},
    {"ReportMoreLng", u"… и ещё %1", u"… and %1 more"},
    {"SkippedLeadLng", u"Эти файлы не добавлены в список:",
     u"These files were not added to the list:"},
    {"FailBadNameLng", u"имя файла записано не в кодировке системы (UTF-8)",
     u"the file name is not valid in the system's encoding (UTF-8)"},
    {"NameReplaceLng", u"Новое имя файла", u"The new file name"},
    {"NameAddedLng", u"Текст, добавляемый к имени файла", u"The text added to file names"},
    {"NameOutsideLng",
     u"%1 «%2» поместит файлы вне папки сохранения: в нём не должно быть знака «/». Измените "
     u"его в настройках.",
     u"%1 \"%2\" would place files outside the output folder: it must not contain \"/\". Change "
     u"it in the settings."},
    // Why the update or the news could not be read.
    {"NetAddressLng", u"Неверный адрес сервера: %1", u"Invalid server address: %1"},
    {"NetTimeoutLng", u"%1: сервер не ответил за %2 с.",
     u"%1: the server did not answer within %2 seconds."},
    {"NetTooLargeLng", u"%1: ответ слишком велик.", u"%1: the answer is too large."},
    {"NetHttpLng", u"%1: сервер ответил HTTP %2 %3", u"%1: HTTP %2 %3"},
    {"NetErrorLng", u"%1: ошибка сети: %2", u"%1: %2"},
    {"NetNoAnswerLng", u"%1: сервер не дал ответа HTTP.", u"%1: no HTTP answer."},
    {"UpdateMissingLng", u"В сведениях об обновлении нет элемента <%1>.",
     u"The update document has no <%1> element."},
    {"NewsMissingLng", u"В новостях нет элемента <%1>.", u"The news document has no <%1> element."},
    {"NewsNotNumberLng", u"«%1» — не целое число", u"'%1' is not a valid integer value"},
    // Stopping a run: the start button's text meanwhile, the question when
    // the window closes during a run, and the report of a stopped run.
    {"StopConvertLng", u"Остановить", u"Stop"},
    {"StopRunCaptionLng", u"Остановить преобразование?", u"Stop the conversion?"},
    {"StopRunQuestionLng", u"Изображения ещё преобразуются. Остановить и закрыть окно?",
     u"Images are still being converted. Stop and close the window?"},
    {"StoppedAfterLng", u"Остановлено после %1 из %2 изображений; записано: %3.",
     u"Stopped after %1 of %2 images; %3 written."},
    // The options' check boxes that let the add-folder command read the
    // subfolders too, and that keep small sources at their own size.
    {"IncludeSubfoldersLng", u"Добавлять и вложенные папки", u"Include subfolders"},
    {"ShrinkOnlyLng", u"Не увеличивать маленькие изображения", u"Never enlarge smaller images"},
    // An output of a set whose name an earlier output of the same source took.
    {"FailSameNameLng", u"это имя уже получил другой файл из того же исходного",
     u"another output of the same source has this name"},
    // An output held to a size in bytes that is larger all the same: its size,
    // the limit and the quality it was written with.
    {"LimitMissedLng", u"%1 байт — больше предела в %2 байт даже при качестве %3",
     u"%1 bytes, over the limit of %2 bytes even at quality %3"},
    // The same for a format without a quality to lower.
    {"LimitMissedPlainLng", u"%1 байт — больше предела в %2 байт",
     u"%1 bytes, over the limit of %2 bytes"},
    // The logo: why its file cannot be used (before a run and for a row),
    // and the watermark window's logo page.
    {"FailLogoLng", u"логотип %1 не читается: %2", u"the logo %1 cannot be read: %2"},
    {"LogoWatermarkOptLng", u"Логотип", u"Logo"},
    {"LogoFileOptLng", u"Файл логотипа:", u"Logo file:"},
    {"ChooseLogoOptLng", u"Выбрать логотип", u"Choose logo"},
    {"RemoveLogoOptLng", u"Убрать логотип", u"Remove logo"},
    {"LogoFilterOptLng", u"Изображения и SVG", u"Images and SVG"},
    {"LogoOpacityOptLng", u"Непрозрачность: ", u"Opacity: "},
    {"LogoWidthOptLng", u"Ширина:", u"Width:"},
    {"LogoPercentOptLng", u"% ширины", u"% of width"},
    {"LogoPixelsOptLng", u"пикселей", u"pixels"},
    {"LogoAnchorOptLng", u"Положение:", u"Position:"},
    {"LogoOffsetOptLng", u"Отступ:", u"Offset:"},
    {"LogoTopLeftLng", u"Слева вверху", u"Top left"},
    {"LogoTopLng", u"Вверху по центру", u"Top centre"},
    {"LogoTopRightLng", u"Справа вверху", u"Top right"},
    {"LogoLeftLng", u"Слева по центру", u"Centre left"},
    {"LogoCenterLng", u"По центру", u"Centre"},
    {"LogoRightLng", u"Справа по центру", u"Centre right"},
    {"LogoBottomLeftLng", u"Слева внизу", u"Bottom left"},
    {"LogoBottomLng", u"Внизу по центру", u"Bottom centre"},
    {"LogoBottomRightLng", u"Справа внизу", u"Bottom right"},
    // Why a name template, or a name it gave one file, is refused; the
    // template's refusal in the window; a date an output could not be given.
    {"NameTplUnknownLng", u"неизвестное поле {%1}", u"unknown field {%1}"},
    {"NameTplNoFormatLng", u"поле {%1} не принимает формата после «:»",
     u"the field {%1} takes no format after \":\""},
    {"NameTplNumberLng", u"ширина номера «%1» пишется как в {n:04}",
     u"the number's width \"%1\" is written as in {n:04}"},
    {"NameTplDateLng", u"в формате даты нет поля «%1» (есть %Y %y %m %d %H %M %S %j %F %%)",
     u"the date format has no field \"%1\" (there are %Y %y %m %d %H %M %S %j %F %%)"},
    {"NameTplOpenLng", u"«{» без закрывающей «}» (сама скобка пишется {{)",
     u"a \"{\" without its \"}\" (a brace itself is written {{)"},
    {"NameTplCloseLng", u"«}» без открывающей «{» (сама скобка пишется }})",
     u"a \"}\" without its \"{\" (a brace itself is written }})"},
    {"NameTplCharLng", u"знак %1 не может стоять в имени файла",
     u"the character %1 cannot be in a file name"},
    {"NameTplBlankLng", u"шаблон не даёт имени", u"the template gives no name"},
    {"NameTplDotsLng", u"«.» и «..» — не имена файлов", u"\".\" and \"..\" are no file names"},
    {"NameTemplateBadLng", u"Шаблон имени «%1» не подходит: %2. Измените его в настройках.",
     u"The name template \"%1\" cannot be used: %2. Change it in the settings."},
    {"FailKeepDateLng", u"файл записан, но его дату не удалось установить: %1",
     u"the file was written, but its date could not be set: %1"},
    // The settings dialog's name template, its example for a sample photo,
    // and the choice of the outputs' file dates.
    {"NameTemplateOptLng", u"Шаблон имени:", u"Name template:"},
    {"NameTemplateHintLng",
     u"Поля: {name} имя, {ext} расширение, {folder} папка исходного файла, {n} номер "
     u"({n:04} — четыре цифры), {date} дата съёмки или файла ({date:%Y-%m-%d_%H%M%S}), "
     u"{camera} камера, {width} и {height} размер нового изображения. Если шаблон задан, он "
     u"заменяет правила выше; расширение добавляется всегда.",
     u"Fields: {name} name, {ext} extension, {folder} folder of the source, {n} number "
     u"({n:04}: four digits), {date} capture or file date ({date:%Y-%m-%d_%H%M%S}), "
     u"{camera} camera, {width} and {height} of the output. When given, the template replaces "
     u"the rules above; the extension always follows."},
    {"NameExampleLng", u"Пример: %1", u"Example: %1"},
    {"NameExampleBadLng", u"Не подходит: %1", u"Cannot be used: %1"},
    {"KeepDatesOptLng", u"Дата файлов:", u"File dates:"},
    {"KeepDatesOffLng", u"Время сохранения", u"When saved"},
    {"KeepDatesModifiedLng", u"Как у исходного файла", u"As the source file"},
    {"KeepDatesCaptureLng", u"Время съёмки (EXIF)", u"When taken (EXIF)"},
    // The file-type column's names of image types that the desktop's MIME
    // database may have in English only.
    {"TypeAvifLng", u"Изображение AVIF", u"AVIF image"},
    {"TypeJxlLng", u"Изображение JPEG XL", u"JPEG XL image"},
    // Beside the settings' JPEG quality: the WebP and AVIF outputs take it too.
    {"QualityFormatsLng", u"Также для WebP и AVIF", u"Also for WebP and AVIF"},
    // The options' check box that lets the list share its thumbnails with
    // the desktop's file managers.
    {"UseThumbnailCacheLng", u"Хранить эскизы в общем кэше рабочего стола",
     u"Keep thumbnails in the desktop's shared cache"},
    // The job group's sizing modes: the mode list and its items, fill's and
    // pad's anchor (the nine positions are the logo's), pad's border, the
    // modes' numbers, and why a row gets no output when one is missing.
    {"SizeModeLng", u"Режим:", u"Mode:"},
    {"SizeModeRulesLng", u"Ширина и высота", u"Width and height"},
    {"SizeModeFitLng", u"Вписать", u"Fit inside"},
    {"SizeModeFillLng", u"С обрезкой", u"Fill and crop"},
    {"SizeModePadLng", u"Вписать с полями", u"Pad to size"},
    {"SizeModePercentLng", u"В процентах", u"Percent"},
    {"SizeModeLongEdgeLng", u"Длинная сторона", u"Long edge"},
    {"SizeModeShortEdgeLng", u"Короткая сторона", u"Short edge"},
    {"SizeModeMegapixelsLng", u"Мегапиксели", u"Megapixels"},
    {"AnchorLng", u"Привязка:", u"Anchor:"},
    {"AnchorAttentionLng", u"По деталям", u"Most detail"},
    {"PadColorLng", u"Поля:", u"Border:"},
    {"PadColorChooseLng", u"Цвет полей", u"Border colour"},
    {"PadTransparentLng", u"прозрачные", u"transparent"},
    {"PercentLng", u"Процент:", u"Percent:"},
    {"EdgeLng", u"Пикселей:", u"Pixels:"},
    {"MegapixelsLng", u"Мегапикселей:", u"Megapixels:"},
    {"FailModeNumberLng", u"в поле режима размера нет подходящего числа",
     u"a field of the sizing mode holds no number it can use"},
    // The preset box, the File menu's job files, and what they report.
    {"PresetLng", u"Набор:", u"Preset:"},
    {"PresetNoneLng", u"(нет)", u"(none)"},
    {"PresetSaveLng", u"Сохранить как…", u"Save as…"},
    {"PresetRenameLng", u"Переименовать", u"Rename"},
    {"PresetNameAskLng", u"Имя набора:", u"Preset name:"},
    {"PresetReplaceLng", u"Набор «%1» уже есть. Заменить его?",
     u"A preset named \"%1\" exists. Replace it?"},
    {"PresetExistsLng", u"Набор «%1» уже есть.", u"A preset named \"%1\" exists already."},
    {"PresetDeleteAskLng", u"Удалить набор «%1»?", u"Delete the preset \"%1\"?"},
    {"PresetMissingLng", u"Набора «%1» больше нет в папке %2.",
     u"The preset \"%1\" is no longer in the folder %2."},
    {"PresetNameBadLng", u"Это имя набора не подходит: %1", u"That name cannot name a preset: %1"},
    {"PresetNameEmptyLng", u"имя пустое", u"it is empty"},
    {"PresetNameSeparatorLng", u"в имени есть / или \\", u"it holds / or \\"},
    {"PresetNameDotLng", u"имя начинается с точки", u"it starts with a dot"},
    {"PresetNameControlLng", u"в имени есть управляющие символы", u"it holds control characters"},
    {"PresetNameLongLng", u"имя слишком длинное для имени файла",
     u"it is too long for a file name"},
    {"SaveJobMenuLng", u"Сохранить задание как…", u"Save job as…"},
    {"OpenJobMenuLng", u"Открыть задание…", u"Open job…"},
    {"JobFilesLng", u"Файлы заданий", u"Job files"},
    {"JobFileRefusedLng", u"Файл задания не принят, текущее задание не изменилось:\n%1",
     u"The job file was refused; the current job is unchanged:\n%1"},
    {"JobFileNotWrittenLng", u"Задание не сохранено:\n%1", u"The job was not saved:\n%1"},
    {"JobEditsKeptLng",
     u"Правки для всех изображений из этого задания (поворот, фильтр, водяной знак, логотип) "
     u"сохраняются в задании и выполняются программой pixoltx-cli; в окне у каждого "
     u"изображения свои правки.",
     u"This job's edits for every image (turns, filter, watermark, logo) are kept in the job "
     u"and run by pixoltx-cli; in the window each image keeps its own edits."},
    // Animated sources: what an output holds, told beside its row; the
    // preview's mark and the properties' row; the first-frame choice.
    {"FirstFrameOfLng", u"первый кадр из %1", u"first frame of %1"},
    {"AnimationCutLng", u"файл обрывается после %1 целых кадров: записаны они",
     u"the file ends after %1 whole frames: those were written"},
    {"FramesMarkLng", u"кадров: %1", u"%1 frames"},
    {"FramesPropertyLng", u"Кадры", u"Frames"},
    {"FramesValueLng", u"%1 (%2 с)", u"%1 (%2 s)"},
    {"FirstFrameOnlyLng", u"Из анимации (GIF, WebP) брать только первый кадр",
     u"Take only the first frame of animations (GIF, WebP)"},
    // The outputs of a set and the byte limit: the job group's button (how
    // many outputs the job makes) and its hint, and the outputs dialog.
    {"OutputsButtonLng", u"Выходы (%1)…", u"Outputs (%1)…"},
    {"OutputsTipLng", u"Несколько размеров и форматов из каждого изображения; предел в байтах",
     u"Several sizes and formats from each image; a size limit in bytes"},
    {"OutputsLimitTipLng", u"Не больше %1 КБ", u"At most %1 KB"},
    {"OutputsTitleLng", u"Выходы", u"Outputs"},
    {"OutputsSizeLng", u"Размер", u"Size"},
    {"OutputsFormatLng", u"Формат", u"Format"},
    {"OutputsQualityLng", u"Качество", u"Quality"},
    {"OutputsNameLng", u"Имя", u"Name"},
    {"OutputsSizeEditLng", u"Ширина или ШxВ:", u"Width or WxH:"},
    {"OutputsNameHintLng",
     u"{name} — имя первого файла, {width} и {height} — размер, {ext} — расширение",
     u"{name}: the first output's name, {width} and {height}: its size, {ext}: the extension"},
    {"OutputsFirstNameLng", u"(имя по настройкам)", u"(named by the settings)"},
    {"OutputsAddLng", u"Добавить", u"Add"},
    {"OutputsRemoveLng", u"Убрать", u"Remove"},
    {"OutputsMaxSizeLng", u"Не больше, КБ:", u"At most, KB:"},
    {"OutputsMaxSizeFormatsLng", u"0 — без предела; для JPEG, WebP и AVIF",
     u"0: no limit; for JPEG, WebP and AVIF"},
    {"OutputsKeepSmallerLng", u"Оставлять исходный файл, если он меньше (тот же формат и размер)",
     u"Keep the source when it is smaller (same format and size)"},
    {"OutputsOkLng", u"ОК", u"OK"},
    {"OutputsBadSizeLng", u"Выход %1: размер — ширина или ШxВ, от 1 до 99999",
     u"Output %1: the size is a width or WxH, 1 to 99999"},
    {"OutputsBadNameLng",
     u"Выход %1: шаблон имени «%2» не подходит (поля {name}, {width}, {height}, {ext}; без «/»)",
     u"Output %1: the name template \"%2\" cannot be used (fields {name}, {width}, {height}, "
     u"{ext}; no \"/\")"},
    {"OutputsClashLng", u"Выходы %1 и %2 получили бы одно имя: %3",
     u"Outputs %1 and %2 would both be named %3"},
    {"OutputsOverLimitLng", u"Больше предела в байтах (записаны всё равно):",
     u"Over the byte limit (written all the same):"},
});

constexpr std::size_t kCount = kEntries.size();

constexpr std::array<std::string_view, kCount> kKeys = [] {
    std::array<std::string_view, kCount> keys{};
    for (std::size_t i = 0; i < kCount; ++i)
        keys[i] = kEntries[i].key;
    return keys;
}();

// Entry numbers ordered by key, computed by the compiler: a lookup is a binary
// search over a read-only table, with nothing to initialise at run time.
constexpr std::array<std::size_t, kCount> kByKey = [] {
    std::array<std::size_t, kCount> order{};
    for (std::size_t i = 0; i < kCount; ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(),
              [](std::size_t a, std::size_t b) { return kEntries[a].key < kEntries[b].key; });
    return order;
}();

constexpr bool KeysAreUnique() {
    for (std::size_t i = 1; i < kCount; ++i)
        if (kEntries[kByKey[i - 1]].key == kEntries[kByKey[i]].key) return false;
    return true;
}
static_assert(KeysAreUnique(), "a key appears twice in the catalogue");

constexpr bool TextsAreFilled() {
    for (const Entry& e : kEntries)
        if (e.russian.empty() || e.english.empty()) return false;
    return true;
}
static_assert(TextsAreFilled(), "every key needs a text in both languages");

const Entry* Find(std::string_view key) {
    const auto* it =
        std::lower_bound(kByKey.begin(), kByKey.end(), key,
                         [](std::size_t i, std::string_view k) { return kEntries[i].key < k; });
    if (it == kByKey.end() || kEntries[*it].key != key) return nullptr;
    return &kEntries[*it];
}

} // namespace

QString LangText(std::string_view key, int languageIndex) {
    const Entry* entry = Find(key);
    if (!entry) return {};
    const std::u16string_view text = languageIndex == kEnglish ? entry->english : entry->russian;
    return QString::fromRawData(reinterpret_cast<const QChar*>(text.data()),
                                static_cast<qsizetype>(text.size()));
}

std::span<const std::string_view> LangKeys() {
    return kKeys;
}

QString LangMessage::In(int languageIndex) const {
    QString text = LangText(key, languageIndex);
    for (const QString& a : args)
        text = text.arg(a);
    return text;
}

} // namespace pixolt
