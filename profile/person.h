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
    // False when the file cannot be created.
    bool save() const;
};
