#pragma once
// Bringing a main form to a logged-in, idle session with a scripted index
// server, for every test that needs one.

class TMainForm;
class ScriptedIndexServer;

// Stops the timers that run from start and would act on their own during a
// test: the automatic connect, the keep-alive, the library's start-up load,
// the download retries and the control-state ticks. Tests call the handlers
// they mean to test directly.
void QuietTimers(TMainForm& form);

// Points the form at the server, connects, and runs the event loop until the
// start-up conversation has ended in the idle state with both connections
// open. False when it did not get there in time.
bool ConnectAndLogIn(TMainForm& form, const ScriptedIndexServer& server, int timeoutMs = 10000);
