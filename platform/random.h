#pragma once
#include <cstdint>

// A pseudo-random non-negative number from the program's one generator,
// seeded once at start.
std::uint32_t RandomNumber();
