#include "gui/gui_main.h"

#include <functional>

#include "app/application.h"
#include "app/main_form.h"
#include "app/user_language.h"
#include "gui/bring_forward.h"
#include "gui/close_confirmation.h"
#include "gui/desktop_notifier.h"
#include "gui/folder_guard.h"
#include "gui/gui_dialogs.h"
#include "gui/main_window.h"
#include "gui/notification_events.h"
#include "gui/window_memory.h"
#include "platform/instance_lock.h"
#include "platform/program_folder.h"
#include "platform/settings_file.h"
#include "platform/user_settings.h"
#include "platform/window_signals.h"
#include "session/remembering_dialogs.h"

std::unique_ptr<QApplication> MakeGuiApplication(int& argc, char** argv) {
    // The web view shares its GL contexts with the window; this must precede the application.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    auto app = std::make_unique<TApplication<QApplication>>(argc, argv);
    app->setApplicationName("Sondrel");
    // Dialogs may close while the window sits in the notification area: only
    // the window's own close ends the program.
    app->setQuitOnLastWindowClosed(false);
    return app;
}

int RunGui(int argc, char** argv) {
    auto app = MakeGuiApplication(argc, argv);
    // Before the form: its controls take their texts as they are made.
    UserTranslation translation(ChooseUserLanguage());
    // Listening before the folder is taken: a second start may ask at once.
    std::function<void()> end = [] { QCoreApplication::quit(); };
    TWindowSignals windowSignals;
    QObject::connect(&windowSignals, &TWindowSignals::endRequested, app.get(), [&end] { end(); });
    TInstanceLock folderLock;
    if (!TakeFolderForWindow(folderLock, GetCurrentFolder())) return 0;
    GuiDialogs windowDialogs;
    const std::string statePath = WindowStatePath();
    TServerMemory servers(statePath, GetCurrentFolder());
    TRememberingDialogs dialogs(windowDialogs, servers);
    TMainForm form(dialogs);
    form.FormCreate();
    for (const std::string& line : SettingsFile::LogLines(SettingsFile::LastLoad())) form.LogDebug(line);
    MainWindow window(form);
    windowDialogs.setWindow(&window);
    QObject::connect(&windowSignals, &TWindowSignals::forwardRequested, &window, [&window, &form] {
        form.LogDebug("Another start in this folder: the window is brought forward");
        BringForward(&window);
    });
    CloseConfirmation closeConfirmation(window, form, statePath);
    DesktopNotifier notifier;
    NotificationEvents notifications(form, notifier);
    WindowMemory memory(statePath);
    memory.restore(window);
    QObject::connect(&window, &MainWindow::closed, app.get(), [&] {
        memory.save(window);
        QCoreApplication::quit();
    });
    // Ended from outside: as a close that does not ask (the session ends, the window is remembered).
    end = [&] {
        form.LogDebug("Ended by a signal");
        memory.save(window);
        form.FormCloseQuery();
        QCoreApplication::quit();
    };
    window.show();
    const int status = app->exec();
    end = [] {};
    return status;
}
