#pragma once
// The window as the user left it: its size, place and maximised state and
// the widths of its lists' columns, kept in the window's settings file and
// put back at the next start. A window with nothing remembered keeps its
// built-in size, centred.

#include <QSettings>
#include <string>

class QMainWindow;

class WindowMemory {
public:
    explicit WindowMemory(const std::string& settingsPath);

    void restore(QMainWindow& window);
    void save(const QMainWindow& window);

private:
    QSettings settings_;
};
