#pragma once
// A main form in a sandbox of its own with a real FTP server (pyftpdlib) on
// port 1510 of the test's own loopback address, for the transfer engines.

#include <gtest/gtest.h>

#include <QObject>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "profile/person.h"
#include "support/ftp_server.h"
#include "support/loopback.h"
#include "support/random_bytes.h"
#include "support/sandbox.h"
#include "support/scripted_dialogs.h"
#include "support/session_start.h"
#include "support/wait.h"
#include "transfers/download_pool.h"
#include "transfers/partial_file.h"
#include "transfers/upload_pool.h"

// Every state a list's rows went through, in order: "file status" each time
// a row's status column changed, and a hook that runs on every change.
class RowWatch {
public:
    explicit RowWatch(TListView& list) : list_(list) {
        connection_ = QObject::connect(&list, &QAbstractItemModel::dataChanged, [this](const QModelIndex& from) {
            const int row = from.row();
            if (row < 0 || row >= list_.Count()) return;
            const TListItem& item = list_.Item(row);
            const std::string entry = item.subItem(1) + " " + item.subItem(7);
            if (last_[item.subItem(1)] != item.subItem(7)) {
                last_[item.subItem(1)] = item.subItem(7);
                states.push_back(entry);
            }
            if (onChange && !inHook_) {
                inHook_ = true;
                onChange(row, item);
                inHook_ = false;
            }
        });
    }
    ~RowWatch() { QObject::disconnect(connection_); }

    bool saw(const std::string& fileAndStatus) const {
        for (const auto& s : states)
            if (s == fileAndStatus) return true;
        return false;
    }

    std::vector<std::string> states;
    std::function<void(int row, const TListItem& item)> onChange;

private:
    TListView& list_;
    QMetaObject::Connection connection_;
    std::map<std::string, std::string> last_;
    bool inHook_ = false;
};

class TransferTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<TMainForm>(dialogs);
        form->FormCreate();
        QuietTimers(*form);
        form->SendMp3Request.stop();
        form->person->name = "petras";
        sandbox.mkdir("ftp");
        address = TestLoopbackAddress();
        ftp = std::make_unique<FtpServer>(address, sandbox.path("ftp"));
        ASSERT_TRUE(ftp->running());
    }
    void TearDown() override {
        form.reset();
        ftp.reset();
    }

    TListView& downloads() { return form->downloadListView; }
    TListView& uploads() { return form->UploadListView; }
    // The status of the download row of `file`, or "" without one.
    std::string statusOf(TListView& list, const std::string& file) {
        for (const TListItem& item : list.Items())
            if (item.subItem(1) == file) return item.subItem(7);
        return "";
    }
    const TListItem* rowOf(TListView& list, const std::string& file) {
        for (const TListItem& item : list.Items())
            if (item.subItem(1) == file) return &item;
        return nullptr;
    }
    bool waitForStatus(TListView& list, const std::string& file, const std::string& status, int ms = 20000) {
        return WaitUntil([&] { return statusOf(list, file) == status; }, ms);
    }
    bool debugLogged(const std::string& line) const {
        for (int i = 0; i < form->debugListBox.Count(); ++i)
            if (form->debugListBox.Line(i).find(line) != std::string::npos) return true;
        return false;
    }
    int debugCount(const std::string& line) const {
        int n = 0;
        for (int i = 0; i < form->debugListBox.Count(); ++i)
            if (form->debugListBox.Line(i).find(line) != std::string::npos) ++n;
        return n;
    }
    void select(TListView& list, const std::string& file) {
        for (int i = 0; i < list.Count(); ++i)
            if (list.Item(i).subItem(1) == file) list.setSelected(i);
    }
    // The partial file of the owner's `file` of `size` bytes, under the sandbox.
    static std::string partial(const std::string& owner, const std::string& file, size_t size) {
        return "Downloaded/Temp/" + PartialFolderName(owner, static_cast<std::int64_t>(size)) + "/" + file;
    }
    std::string deleteLine(const std::string& owner, const std::string& file, size_t size) const {
        return "230 REQUEST|DELETE|petras|" + owner + "|" + file + "|" + std::to_string(size) + "|" + address + "|";
    }

    Sandbox sandbox;
    ScriptedDialogs dialogs;
    std::unique_ptr<TMainForm> form;
    std::string address;
    std::unique_ptr<FtpServer> ftp;
};
