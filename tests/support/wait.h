#pragma once
// Runs the event loop until a condition holds, with a generous upper bound.
// Tests never sleep for a fixed time.

#include <functional>

bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 10000);
// Runs the event loop for a while (to show that something does NOT happen).
void RunEventsFor(int ms);
