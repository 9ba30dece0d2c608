// Lines the console writes: on a UTF-8 terminal legacy 8-bit tag text shows
// as the window shows it; into a pipe or file the bytes stay as they are.

#include "headless/terminal_text.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <clocale>

namespace {

std::string Drain(int fd) {
    std::string got;
    char buf[256];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) got.append(buf, static_cast<size_t>(n));
    return got;
}

TEST(TerminalText, AUtf8TerminalShowsWindows1257AsTheWindowDoesAndAPipeGetsTheBytes) {
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    int master = -1, slave = -1;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    ::fcntl(master, F_SETFL, O_NONBLOCK);
    std::FILE* terminal = ::fdopen(slave, "w");
    ASSERT_TRUE(IsUtf8Terminal(terminal));
    WriteTerminalLine(terminal, "1|Ona|\xc0ntis \xe8\xe0\xeb\xe7|ok");  // Windows-1257 bytes
    WriteTerminalLine(terminal, "2|Ona|\xc4\x85\xc4\x8d\xc4\x99|ok");   // already UTF-8: kept
    EXPECT_EQ(Drain(master),
              "1|Ona|\xc4\x84ntis \xc4\x8d\xc4\x85\xc4\x97\xc4\x93|ok\r\n"
              "2|Ona|\xc4\x85\xc4\x8d\xc4\x99|ok\r\n");
    std::fclose(terminal);
    ::close(master);

    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    std::FILE* pipe = ::fdopen(pipeEnds[1], "w");
    EXPECT_FALSE(IsUtf8Terminal(pipe));
    WriteTerminalLine(pipe, "\xc0ntis");
    std::fclose(pipe);
    EXPECT_EQ(Drain(pipeEnds[0]), "\xc0ntis\n");
    ::close(pipeEnds[0]);

    // A terminal in another locale gets the bytes too.
    ASSERT_NE(std::setlocale(LC_CTYPE, "C"), nullptr);
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    ::fcntl(master, F_SETFL, O_NONBLOCK);
    terminal = ::fdopen(slave, "w");
    WriteTerminalLine(terminal, "\xc0ntis");
    EXPECT_EQ(Drain(master), "\xc0ntis\r\n");
    std::fclose(terminal);
    ::close(master);
}

}  // namespace
