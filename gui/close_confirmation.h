#pragma once
// Closing the window while files are being moved asks first, once: the
// transfers stop with the program. The question has a "do not ask again"
// box, whose answer the window's settings file keeps. Waiting and paused
// downloads come back at the next start, so only running transfers count.

#include <QObject>
#include <QSettings>
#include <string>

class QWidget;
class TMainForm;

class CloseConfirmation : public QObject {
    Q_OBJECT
public:
    // Watches `window`'s close for the life of this object.
    CloseConfirmation(QWidget& window, TMainForm& form, const std::string& settingsPath);

    // Downloads and uploads moving data now.
    static int RunningTransfers(const TMainForm& form);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool mayClose();

    QWidget& window_;
    TMainForm& form_;
    QSettings settings_;
    bool agreed_ = false;  // asked and answered yes: the close goes on without asking again
};
