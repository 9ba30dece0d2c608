#pragma once
// The application object of both front ends: an exception that escapes an
// event handler (a timer tick, a socket event, a button) is written to the
// debug log as its message, and the program goes on.

#include "app/main_form.h"

#include <QEvent>
#include <exception>

template <class Base>
class TApplication : public Base {
public:
    TApplication(int& argc, char** argv) : Base(argc, argv) {}

    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return Base::notify(receiver, event);
        } catch (const std::exception& e) {
            if (MainForm) MainForm->ApplicationEvents1Exception(e);
        } catch (...) {
            if (MainForm) MainForm->LogDebug("Unknown exception");
        }
        return false;
    }
};
