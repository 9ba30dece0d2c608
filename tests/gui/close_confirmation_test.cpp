// Closing the window while transfers run asks first, once, and "do not ask
// again" is kept for the next start.

#include "gui/close_confirmation.h"

#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>

#include "support/wait.h"
#include "window_fixture.h"

namespace {

class CloseWithTransfers : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        QObject::connect(window.get(), &MainWindow::closed, [this] { closed = true; });
    }
    // One download moving data, one waiting.
    void Transfers() {
        form->downloadListView.Add(
            {"0", {"jonas", "a.mp3", "3 KB", "1 KB", "33", "00:00:01", "1 KB/s", "Connected"}, 5});
        form->downloadListView.Add({"1", {"ona", "b.mp3", "3 KB", "0", "0", "00:00:00", "0 Kb/s", "Queued"}, 6});
    }
    // Closes the window, answering the question (when one comes) with `answer`.
    std::string CloseAnswering(const char* answer, bool doNotAsk) {
        std::string asked;
        OnNextModal([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            asked = box->text().toStdString();
            if (doNotAsk) box->checkBox()->setChecked(true);
            for (QAbstractButton* button : box->buttons())
                if (button->text() == answer) button->click();
        });
        window->close();
        return asked;
    }

    std::string settings = sandbox.path("config/sondrel/window.conf");
    bool closed = false;
};

TEST_F(CloseWithTransfers, WithoutRunningTransfersTheWindowClosesAtOnce) {
    CloseConfirmation confirmation(*window, *form, settings);
    form->downloadListView.Add({"1", {"ona", "b.mp3", "3 KB", "0", "0", "00:00:00", "0 Kb/s", "Paused"}, 6});
    window->close();
    EXPECT_TRUE(closed);
}

TEST_F(CloseWithTransfers, TheQuestionCanKeepTheWindowAndDoNotAskAgainIsKept) {
    Transfers();
    {
        CloseConfirmation confirmation(*window, *form, settings);
        EXPECT_EQ(CloseAnswering("Atsaukti", false),
                  "Dar siunciamos bylos (1). Uzdarius programa, ju siuntimas nutruks.");
        EXPECT_FALSE(closed);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(CloseAnswering("Baigti", true), "Dar siunciamos bylos (1). Uzdarius programa, ju siuntimas nutruks.");
        EXPECT_TRUE(closed);
    }
    // The next start does not ask.
    closed = false;
    window->show();
    CloseConfirmation again(*window, *form, settings);
    window->close();  // no question: a box would hold this call
    EXPECT_TRUE(closed);
}

TEST_F(CloseWithTransfers, AnAnsweredQuestionIsNotAskedTwice) {
    Transfers();
    CloseConfirmation confirmation(*window, *form, settings);
    EXPECT_NE(CloseAnswering("Baigti", false), "");
    EXPECT_TRUE(closed);
    closed = false;
    window->show();
    window->close();  // the program is on its way out: no second question
    EXPECT_TRUE(closed);
}

}  // namespace
