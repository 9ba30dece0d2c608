#include "gui/list_icons.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

QIcon RowImage(int imageIndex) {
    QStyle* style = QApplication::style();
    switch (imageIndex) {
        case 0:
            return style->standardIcon(QStyle::SP_FileIcon);
        case 5:
            return style->standardIcon(QStyle::SP_MediaPlay);
        case 6:
            return style->standardIcon(QStyle::SP_MediaPause);
        case 7:
            return style->standardIcon(QStyle::SP_DialogApplyButton);
        default:
            return {};
    }
}

QIcon SortMarkImage() {
    static const QIcon icon = [] {
        QPixmap pixmap(12, 12);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QApplication::palette().color(QPalette::WindowText));
        const QPointF up[3] = {{6, 2}, {11, 10}, {1, 10}};
        painter.drawPolygon(up, 3);
        return QIcon(pixmap);
    }();
    return icon;
}
