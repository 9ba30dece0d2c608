#pragma once
// Page "Online MP3 Biblioteka": the query panel, the result list and its bar.

#include <QWidget>

class TMainForm;

class SearchPage : public QWidget {
    Q_OBJECT
public:
    explicit SearchPage(TMainForm& form, QWidget* parent = nullptr);
};
