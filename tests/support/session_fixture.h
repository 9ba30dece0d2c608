#pragma once
// A main form in a sandbox of its own, with a scripted index server on the
// test's own loopback address.

#include <gtest/gtest.h>

#include <memory>

#include "app/main_form.h"
#include "profile/person.h"
#include "support/loopback.h"
#include "support/sandbox.h"
#include "support/scripted_dialogs.h"
#include "support/scripted_index_server.h"
#include "support/session_start.h"
#include "support/wait.h"

class SessionTest : public ::testing::Test {
protected:
    using S = ScriptedIndexServer;

    void SetUp() override {
        form = std::make_unique<TMainForm>(dialogs);
        form->FormCreate();
        QuietTimers(*form);
        form->person->name = "Jonas";
        form->person->sex = "1";
        server = std::make_unique<ScriptedIndexServer>(TestLoopbackAddress());
        ASSERT_TRUE(server->listening());
    }
    void TearDown() override {
        form.reset();
        server.reset();
    }

    // The protocol log as written so far.
    std::string protocolLog() const { return sandbox.read("Temp/client.log"); }
    bool debugLogged(const std::string& text) const {
        for (int i = 0; i < form->debugListBox.Count(); ++i)
            if (form->debugListBox.Line(i).find(text) != std::string::npos) return true;
        return false;
    }
    bool closed() const { return form->MyClient.State() == wsClosed && form->SearchClient.State() == wsClosed; }

    Sandbox sandbox;
    ScriptedDialogs dialogs;
    std::unique_ptr<TMainForm> form;
    std::unique_ptr<ScriptedIndexServer> server;
};
