#pragma once
// Page "Mano MP3": the user's own shared files.

#include <QWidget>

class TMainForm;

class LibraryPage : public QWidget {
    Q_OBJECT
public:
    explicit LibraryPage(TMainForm& form, QWidget* parent = nullptr);
};
