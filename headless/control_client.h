#pragma once
// `sondrel --send PATH COMMAND...`: one command to the node whose control
// socket is PATH; prints the answer (output on standard output, errors on
// standard error). Exit status: 0 answered, 1 answered with an error, 2 a
// command that cannot be sent, 69 no node answers at PATH or the answer
// broke off.

#include <string>
#include <vector>

int SendControlCommand(const std::string& path, const std::vector<std::string>& words);
