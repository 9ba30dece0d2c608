#pragma once
// The window's side of AskWindowForward: SIGUSR1, turned into a Qt signal
// through a self-pipe, so that the handler runs in the event loop.

#include <QObject>

class QSocketNotifier;

class TForwardRequests : public QObject {
    Q_OBJECT
public:
    explicit TForwardRequests(QObject* parent = nullptr);
    ~TForwardRequests() override;

signals:
    void forwardRequested();

private:
    QSocketNotifier* notifier_ = nullptr;
};
