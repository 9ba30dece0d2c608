#include "window_fixture.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <cstdlib>

void WindowTest::SetUp() {
    sandbox.write("Temp/person.txt", "Jonas\njonas@pastas.lt\nslaptas\nKaunas\n1\n");
    form = std::make_unique<TMainForm>(dialogs);
    form->FormCreate();
    for (QTimer* timer :
         {&form->ConnectTimer, &form->ButtonTimer, &form->BannerRefresh, &form->Mp3RefreshTimer, &form->NextDriveSearch,
          &form->SendMp3Timer, &form->Mp3ListRefresh, &form->FindTimer, &form->Mp3ReceiveRetryTimer,
          &form->SendMp3Request, &form->UploadListRefresh, &form->VersionTimer})
        timer->stop();
    window = std::make_unique<MainWindow>(*form);
    dialogs.setWindow(window.get());
    window->show();
}

void WindowTest::TearDown() {
    window.reset();
    form.reset();
}

void OnNextModal(std::function<void(QWidget*)> drive) {
    auto* poll = new QTimer(qApp);
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, drive] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) return;
        poll->stop();
        poll->deleteLater();
        QPointer<QWidget> guard(modal);
        drive(modal);
        // A test that fails to end the dialog must not hang the whole program.
        QTimer::singleShot(5000, qApp, [guard] {
            if (guard && guard->isVisible()) guard->close();
        });
    });
    poll->start();
}

std::vector<std::string> HeaderTexts(const QAbstractItemView* view) {
    std::vector<std::string> texts;
    const QAbstractItemModel* model = view->model();
    for (int i = 0; i < model->columnCount(); ++i)
        texts.push_back(model->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString().toStdString());
    return texts;
}

namespace {

void SendMouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = {}) {
    QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), Qt::LeftButton, buttons, modifiers);
    QApplication::sendEvent(widget, &event);
}

}  // namespace

void Click(QWidget* widget, QPoint at) {
    SendMouse(widget, QEvent::MouseButtonPress, at, Qt::LeftButton);
    SendMouse(widget, QEvent::MouseButtonRelease, at, Qt::NoButton);
}

void ClickWith(QWidget* widget, QPoint at, Qt::KeyboardModifiers modifiers) {
    SendMouse(widget, QEvent::MouseButtonPress, at, Qt::LeftButton, modifiers);
    SendMouse(widget, QEvent::MouseButtonRelease, at, Qt::NoButton, modifiers);
}

void DoubleClick(QWidget* widget, QPoint at) {
    Click(widget, at);
    SendMouse(widget, QEvent::MouseButtonDblClick, at, Qt::LeftButton);
    SendMouse(widget, QEvent::MouseButtonRelease, at, Qt::NoButton);
}

void Type(QWidget* widget, const QString& text) {
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
    }
}

QImage Shot(QWidget* widget, const std::string& name) {
    const QImage image = widget->grab().toImage();
    if (const char* folder = std::getenv("SONDREL_GUI_SHOTS"))
        image.save(QString::fromStdString(std::string(folder) + "/" + name + ".png"));
    return image;
}
