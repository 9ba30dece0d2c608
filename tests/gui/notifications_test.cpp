// Desktop notifications: what the window tells the desktop's notification
// service, seen by a notification service of the test's own on a private
// session bus (a real dbus-daemon).

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <cstdlib>

#include "app/main_form.h"
#include "gui/desktop_notifier.h"
#include "gui/notification_events.h"
#include "support/sandbox.h"
#include "support/scripted_dialogs.h"
#include "support/wait.h"

namespace {

struct Shown {
    QString app, icon, summary, body;
};

// The notification service as a desktop runs it, recording what it is shown.
class FakeNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    std::vector<Shown> shown;

public slots:
    uint Notify(const QString& app, uint, const QString& icon, const QString& summary, const QString& body,
                const QStringList&, const QVariantMap&, int) {
        shown.push_back({app, icon, summary, body});
        return static_cast<uint>(shown.size());
    }
};

class Notifications : public ::testing::Test {
protected:
    void SetUp() override {
        daemon.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        ASSERT_TRUE(daemon.waitForStarted(10000)) << "dbus-daemon is not installed";
        ASSERT_TRUE(WaitUntil([&] { return daemon.canReadLine(); }, 20000));
        address = QString::fromUtf8(daemon.readLine()).trimmed();
        QDBusConnection service = QDBusConnection::connectToBus(address, "notification-service");
        ASSERT_TRUE(service.isConnected());
        ASSERT_TRUE(service.registerObject("/org/freedesktop/Notifications", &fake, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(service.registerService("org.freedesktop.Notifications"));
        client = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address, "sondrel"));
        ASSERT_TRUE(client->isConnected());
        sandbox.write("Temp/person.txt", "Jonas\n\n\nKaunas\n1\n");
        form = std::make_unique<TMainForm>(dialogs);
        form->FormCreate();
        for (QTimer* t : {&form->ConnectTimer, &form->Mp3RefreshTimer, &form->ButtonTimer}) t->stop();
    }
    void TearDown() override {
        form.reset();
        client.reset();
        QDBusConnection::disconnectFromBus("sondrel");
        QDBusConnection::disconnectFromBus("notification-service");
        daemon.kill();
        daemon.waitForFinished(5000);
        unsetenv("SONDREL_NOTIFICATIONS");
    }
    bool WaitForShown(size_t n) {
        return WaitUntil([&] { return fake.shown.size() >= n; }, 20000);
    }

    QProcess daemon;
    QString address;
    FakeNotifications fake;
    std::unique_ptr<QDBusConnection> client;
    Sandbox sandbox;
    ScriptedDialogs dialogs;
    std::unique_ptr<TMainForm> form;
};

TEST_F(Notifications, AFinishedDownloadAFinishedScanAndALostSessionAreTold) {
    DesktopNotifier notifier(*client);
    NotificationEvents events(*form, notifier);

    TListView& downloads = form->downloadListView;
    downloads.Add({"0", {"ona", "Laisve.mp3", "3 KB", "0", "0", "00:00:00", "0 Kb/s", "Connecting"}, 5});
    downloads.setSubItem(0, 3, "1 KB");
    downloads.setImageIndex(0, 0);
    downloads.setSubItem(0, 7, "Done");
    ASSERT_TRUE(WaitForShown(1));
    EXPECT_EQ(fake.shown[0].app, "Sondrel");
    EXPECT_EQ(fake.shown[0].icon, "sondrel");
    EXPECT_EQ(fake.shown[0].summary, "Byla atsiusta");
    EXPECT_EQ(fake.shown[0].body, "Laisve.mp3 (ona)");

    form->SearchImage.setHeight(16);
    form->FindLabel.setText("Viso siulomu bylu: 3");
    form->SearchImage.setHeight(0);
    ASSERT_TRUE(WaitForShown(2));
    EXPECT_EQ(fake.shown[1].summary, "Bylu paieska baigta");
    EXPECT_EQ(fake.shown[1].body, "Viso siulomu bylu: 3");

    // A session that drops while the server is still chosen (it reconnects).
    form->serverAddress = "127.0.0.9";
    form->serverName = "Pelkor";
    form->statusLabel.setText("Version check was successfull");
    form->statusLabel.setText("Not Connected");
    ASSERT_TRUE(WaitForShown(3));
    EXPECT_EQ(fake.shown[2].summary, "Rysys su serveriu nutruko");
    EXPECT_EQ(fake.shown[2].body, "Pelkor: bandoma prisijungti is naujo.");

    // One taken over by another login of the same name.
    form->statusLabel.setText("Version check was successfull");
    form->AbandonServer("Server is running the message for you!", "Prisijungta-kitur");
    ASSERT_TRUE(WaitForShown(4));
    EXPECT_EQ(fake.shown[3].summary, "Rysys su serveriu nutruko");
    EXPECT_EQ(fake.shown[3].body, "Server is running the message for you!\nPrisijungta-kitur");

    // The user's own Disconnect, a row changing again, a second finished
    // download: only the last is told of (the calls keep their order).
    form->statusLabel.setText("Version check was successfull");
    form->DisconnectButtonClick();
    form->statusLabel.setText("Not Connected");
    downloads.setSubItem(0, 6, "2 KB/s");
    downloads.Add({"1", {"jonas", "Zeme.mp3", "1 KB", "1 KB", "100", "00:00:01", "1 KB/s", "Done"}, 0});
    ASSERT_TRUE(WaitForShown(5));
    RunEventsFor(0);
    EXPECT_EQ(fake.shown[4].body, "Zeme.mp3 (jonas)");
    EXPECT_EQ(fake.shown.size(), 5u);
}

TEST_F(Notifications, TheSettingSwitchesThemOff) {
    setenv("SONDREL_NOTIFICATIONS", "off", 1);
    DesktopNotifier off(*client);
    NotificationEvents events(*form, off);
    form->SearchImage.setHeight(16);
    form->SearchImage.setHeight(0);
    off.notify("nothing", "at all");
    unsetenv("SONDREL_NOTIFICATIONS");
    // A notifier with the setting on, on the same connection: its call comes
    // after any the other one could have made.
    DesktopNotifier on(*client);
    on.notify("marker", "");
    ASSERT_TRUE(WaitForShown(1));
    EXPECT_EQ(fake.shown.size(), 1u);
    EXPECT_EQ(fake.shown[0].summary, "marker");
}

}  // namespace

#include "notifications_test.moc"
