#pragma once
// Page "Vartotoju pokalbiai": the chat heading, its banner and the browser.

#include <QWidget>

class TMainForm;

class ChatPage : public QWidget {
    Q_OBJECT
public:
    explicit ChatPage(TMainForm& form, QWidget* parent = nullptr);
};
