#pragma once
// A main form in a sandbox folder, on a desktop of the test's own, with its
// timers quiet so that only the test moves it.

#include <gtest/gtest.h>

#include <memory>

#include "app/main_form.h"
#include "desktop_env.h"
#include "profile/person.h"
#include "support/sandbox.h"
#include "support/scripted_dialogs.h"
#include "support/session_start.h"
#include "support/wait.h"

class DesktopFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<TMainForm>(dialogs);
        form->FormCreate();
        QuietTimers(*form);
    }
    void TearDown() override { form.reset(); }

    // The arguments of the recording program, once it has run.
    bool WaitForArguments() {
        return WaitUntil([&] { return env.arguments().has_value(); });
    }

    DesktopEnv env;
    Sandbox sandbox;
    ScriptedDialogs dialogs;
    std::unique_ptr<TMainForm> form;
};
