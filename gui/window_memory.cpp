#include "gui/window_memory.h"

#include <QHeaderView>
#include <QMainWindow>

#include "gui/list_view_widget.h"

WindowMemory::WindowMemory(const std::string& settingsPath)
    : settings_(QString::fromStdString(settingsPath), QSettings::IniFormat) {}

void WindowMemory::restore(QMainWindow& window) {
    const QByteArray geometry = settings_.value("Window/geometry").toByteArray();
    if (!geometry.isEmpty()) window.restoreGeometry(geometry);
    for (ListViewWidget* list : window.findChildren<ListViewWidget*>()) {
        const QList<QVariant> widths = settings_.value("Columns/" + list->objectName()).toList();
        QHeaderView* header = list->header();
        // A list whose columns have changed since keeps its own widths.
        if (widths.size() != header->count()) continue;
        for (int column = 0; column < header->count(); ++column) {
            const int width = widths[column].toInt();
            if (width > 0) header->resizeSection(column, width);
        }
    }
}

void WindowMemory::save(const QMainWindow& window) {
    settings_.setValue("Window/geometry", window.saveGeometry());
    for (ListViewWidget* list : window.findChildren<ListViewWidget*>()) {
        if (list->objectName().isEmpty()) continue;
        QList<QVariant> widths;
        for (int column = 0; column < list->header()->count(); ++column)
            widths.append(list->header()->sectionSize(column));
        settings_.setValue("Columns/" + list->objectName(), widths);
    }
    settings_.sync();
}
