#include "platform/random.h"

#include <random>

std::uint32_t RandomNumber() {
    static std::mt19937 generator{std::random_device{}()};
    return generator() & 0x7FFFFFFF;
}
