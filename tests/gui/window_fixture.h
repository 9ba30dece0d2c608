#pragma once
// A main window over a TMainForm in a sandbox folder of its own, with the
// form's timers stopped so that nothing but the test moves it.

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>
#include <functional>
#include <memory>

#include "app/main_form.h"
#include "gui/gui_dialogs.h"
#include "gui/main_window.h"
#include "support/sandbox.h"

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    template <class W>
    W* Find(const char* name) const {
        return window->findChild<W*>(name);
    }

    Sandbox sandbox;
    GuiDialogs dialogs;
    std::unique_ptr<TMainForm> form;
    std::unique_ptr<MainWindow> window;
};

// Runs `drive` on the next modal window as soon as it is shown.
void OnNextModal(std::function<void(QWidget*)> drive);

// What a mouse or the keyboard would send to the widget.
void Click(QWidget* widget, QPoint at);
// A click with Ctrl, Shift ... held.
void ClickWith(QWidget* widget, QPoint at, Qt::KeyboardModifiers modifiers);
void DoubleClick(QWidget* widget, QPoint at);
void Type(QWidget* widget, const QString& text);

// Saves a picture of the widget into the folder SONDREL_GUI_SHOTS names, when set,
// for a person to look at; returns the picture.
QImage Shot(QWidget* widget, const std::string& name);

// The visible texts of a view's column headers.
std::vector<std::string> HeaderTexts(const class QAbstractItemView* view);
