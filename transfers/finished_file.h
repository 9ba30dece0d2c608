#pragma once
// Putting a whole downloaded file where received files go, under its own name
// or, when a file of that name is there, beside it as "Name (2).mp3",
// "Name (3).mp3" ...: never over a file already there. A folder on another
// file system gets a copy, made beside its place under a hidden name and
// flushed, that is then named as above; the partial goes once it stands there.

#include <string>

struct FinishedFilePlacement {
    std::string name;  // the name it got, empty when it could not be placed
    int error = 0;     // errno of the failure
};

FinishedFilePlacement PlaceFinishedFile(const std::string& from, const std::string& folder, const std::string& name,
                                        int nameTries);
