#pragma once
// One source of command lines (standard input, a control connection): bytes
// are cut into lines at line feeds, and the lines run one at a time, each
// after the answer to the one before. Input is bounded: a line past 8 KiB
// or a backlog past 64 lines is refused.

#include <deque>
#include <memory>
#include <string>

#include "headless/console_commands.h"

class TCommandStream {
public:
    using Runner = std::function<void(const std::string& line, const ConsoleReply& reply)>;
    // `sink` gets every answer line (out and err) and the end of each answer.
    TCommandStream(Runner run, ConsoleReply sink);
    ~TCommandStream();
    TCommandStream(const TCommandStream&) = delete;
    TCommandStream& operator=(const TCommandStream&) = delete;

    // False when the input broke a bound (the caller drops the source).
    bool feed(const char* data, size_t size);
    // The input has ended: a last line without its line feed still runs.
    void finish();
    bool busy() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};
