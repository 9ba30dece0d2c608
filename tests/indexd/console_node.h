#pragma once
// Real console programs (`sondrel --headless`) for the tests that run the
// whole way from one user to another through index servers.

#include <map>
#include <memory>
#include <string>

#include "support/program_process.h"
#include "support/sandbox.h"

// A program folder with a profile (Temp/person.txt) and a music folder.
std::unique_ptr<Sandbox> UserFolder(const std::string& profile);

// A console program in `box` that finds its index server through the server
// index at `address` and shares the music folder; `more` adds to its
// environment.
std::unique_ptr<ProgramProcess> Console(const Sandbox& box, const std::string& address,
                                        const std::map<std::string, std::string>& more = {});
