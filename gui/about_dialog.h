#pragma once
// TAboutForm, "About": the version line, the author and the web site.

#include <QDialog>

class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent);
};
