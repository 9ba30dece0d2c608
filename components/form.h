#pragma once
// A dialog window as a model: its components live in the subclass; it asks to
// be closed with a result, and whoever shows it modally ends the showing.

#include <QObject>

enum TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2 };

class TForm : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    TModalResult ModalResult() const { return result_; }
    bool Closed() const { return closed_; }
    // Ends the modal showing with `result`.
    void Close(TModalResult result = mrCancel) {
        result_ = result;
        closed_ = true;
        emit closeRequested(result);
    }

signals:
    void closeRequested(int result);

private:
    TModalResult result_ = mrNone;
    bool closed_ = false;
};
