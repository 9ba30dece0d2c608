#pragma once
#include <ctime>
#include <string>

// "Www Mmm dd hh:mm:ss yyyy" in local time, with English names whatever the
// locale: exactly 24 characters for years of four digits.
std::string LogTimeStamp(std::time_t when);
