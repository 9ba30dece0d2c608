#include "gui/gui_main.h"

#include "app/application.h"
#include "app/main_form.h"
#include "app/user_language.h"
#include "gui/gui_dialogs.h"
#include "gui/main_window.h"
#include "platform/settings_file.h"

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
    GuiDialogs dialogs;
    TMainForm form(dialogs);
    form.FormCreate();
    for (const std::string& line : SettingsFile::LogLines(SettingsFile::LastLoad())) form.LogDebug(line);
    MainWindow window(form);
    dialogs.setWindow(&window);
    QObject::connect(&window, &MainWindow::closed, app.get(), &QCoreApplication::quit);
    window.show();
    return app->exec();
}
