#include "app/ui/MainModule.h"
#include "dialogs/ui/HelloModule.h"
#include "dialogs/ui/Pictures.h"
#include "imagelist/ListRow.h"
#include "lang/ui/QtTranslations.h"
#include "platform/InstanceChannel.h"
#include "platform/SingleInstance.h"
#include "platform/TerminationSignals.h"
#include "platform/ui/WidgetDesktop.h"
#include "settings/SettingsStore.h"
#include "settings/StartLanguage.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace {
// The running executable's own file name, as the system reports it.
QString ExecutableName(const char* argv0) {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) return QString::fromStdString(exe.filename().string());
    return QString::fromLocal8Bit(std::filesystem::path(argv0).filename().c_str());
}
} // namespace

int main(int argc, char** argv) {
    const QString executable = ExecutableName(argc > 0 ? argv[0] : "pixoltx");
    pixolt::SingleInstance lock(executable);
    if (!lock.Acquired()) {
        // Another copy runs: it gets the files of this start, if any, and
        // this one ends without a word either way.
        QCoreApplication handoff(argc, argv);
        const QStringList paths = QCoreApplication::arguments().mid(1);
        if (!paths.isEmpty())
            pixolt::SendPathsToRunningCopy(pixolt::InstanceSocketPath(executable), paths);
        return 0;
    }

    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quorna Software"));
    QApplication::setApplicationName(QStringLiteral("PixoltX"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quorna - Pixolt X"));
    // The desktop entry's name, so that a Wayland desktop ties the window to it.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.quorna.PixoltX"));
    // Every window, the welcome pages included, carries the program's icon.
    QApplication::setWindowIcon(pixolt::ProgramIcon());
    // Message boxes, choosers and addresses of every window go through here.
    pixolt::WidgetDesktop desktop;
    pixolt::ScopedDesktop useDesktop(desktop);

    // Later starts hand their files over from now on; those that come while
    // the welcome pages are open wait for the main window.
    pixolt::InstanceServer otherStarts;
    otherStarts.Listen(pixolt::InstanceSocketPath(executable));
    QStringList early;
    const QMetaObject::Connection beforeWindow =
        QObject::connect(&otherStarts, &pixolt::InstanceServer::PathsReceived,
                         [&early](const QStringList& paths) { early += paths; });

    // The welcome pages come before the main window is shown, in the language
    // stored for the start; Qt's own buttons speak it too.
    pixolt::UseQtTranslations(pixolt::StartLanguageIndex(pixolt::SettingsStore()));
    pixolt::ShowWelcomeIfWanted(nullptr);

    pixolt::TPixoltForm form;
    pixolt::TerminationSignals termination;
    QObject::connect(&termination, &pixolt::TerminationSignals::Terminate, &form, &QWidget::close);

    // The news timer, then the last of the long-lived windows (the
    // existing-file dialog comes with the main window): the settings dialog
    // loads the settings and applies them, language included, to the main
    // window before that is shown.
    form.StartUp();

    form.show();
    // Files of this start's command line, then those of later starts.
    QObject::disconnect(beforeWindow);
    form.AcceptPathsFrom(otherStarts);
    form.OpenPaths(QApplication::arguments().mid(1) + early);

    const int code = app.exec();
    // A folder scan hanging in the file system (a stalled network mount)
    // cannot be joined; it must not keep the process, nor its lock, alive.
    if (pixolt::FolderScansRunning() > 0) {
        std::fflush(nullptr);
        std::_Exit(code);
    }
    return code;
}
