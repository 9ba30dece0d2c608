#pragma once
// The user profile: the identity the client presents to the index server.
// Stored in Temp/person.txt as five lines: name, e-mail, password, city, sex.

#include <string>

class TPerson {
public:
    explicit TPerson(std::string folder) : folder(std::move(folder)) {}

    std::string folder;
    std::string name;
    std::string email;
    std::string password;
    std::string sex;
    std::string city;

    std::string FilePath() const;
    void load();
    // Replaces the file whole; false, the old file kept and `why` (when
    // given) saying what failed, when the new one cannot be written.
    bool save(std::string* why = nullptr) const;
};
