#pragma once
// Page "Bylu siuntimai": files being received and sent.

#include <QWidget>

class TMainForm;

class TransfersPage : public QWidget {
    Q_OBJECT
public:
    explicit TransfersPage(TMainForm& form, QWidget* parent = nullptr);
};
