#pragma once
// Widgets carry their component's name, so that a widget can be found by it.

#include <QObject>

template <class W>
W* Named(W* widget, const char* name) {
    widget->setObjectName(name);
    return widget;
}
