#pragma once
// What both tag readers give: the five texts, and how the read went.

#include <cstdint>
#include <string>

struct TagFields {
    std::string marker;
    std::string title;
    std::string artist;
    std::string year;
    std::string album;
    std::string comment;
    std::string errorText;
    std::int64_t fileSize = 0;  // in bytes; set as soon as the file could be opened
    bool valid = false;
};
