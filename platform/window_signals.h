#pragma once
// The signals the window answers, turned into Qt signals through a
// self-pipe so that their work runs in the event loop: SIGUSR1 is another
// start in the same folder asking it to come forward (AskWindowForward);
// SIGTERM, SIGINT and SIGHUP (a logout, a service manager, a terminal
// closing) end it as its own close would, without asking.

#include <QObject>

class QSocketNotifier;

class TWindowSignals : public QObject {
    Q_OBJECT
public:
    explicit TWindowSignals(QObject* parent = nullptr);
    ~TWindowSignals() override;

signals:
    void forwardRequested();
    void endRequested();

private:
    QSocketNotifier* notifier_ = nullptr;
};
