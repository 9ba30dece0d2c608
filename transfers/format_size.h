#pragma once
// Byte counts as both transfer lists show them: "512", "1 KB", "1.50 KB".

#include <cstdint>
#include <string>

std::string FormatSize(std::int64_t count, bool withFraction);
