#include "gui/control_color.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

void ApplyColor(QWidget* widget, TColor color) {
    QPalette palette = QApplication::palette(widget);
    if (color == TColor::clSilver) {
        const QColor silver(192, 192, 192);
        // Every colour group: the forms paint disabled controls silver too.
        palette.setColor(QPalette::Base, silver);
        palette.setColor(QPalette::Button, silver);
    }
    widget->setPalette(palette);
}
