#pragma once
// The folder finished downloads go to: the one set in the configuration
// dialog ("Priimtu Mp3 bylu direktorija", Temp/options.dat) when it exists and
// can be written, else Downloaded under the program folder. "Priimtos bylos"
// opens the same folder. Partial files always stay in Downloaded/Temp.

#include <string>

class ReceivedFolder {
public:
    enum class State { Usable, Missing, NotAFolder, NotWritable };

    // Whether files can be put into `folder` now. With `probe` a file is
    // made there and removed to know for sure (permission bits do not tell a
    // read-only mount, nor what root may not write); without it only the
    // permission bits count, which leaves no trace (a note as one types).
    static State Check(const std::string& folder, bool probe = true);
    // "does not exist", "is not a folder", "cannot be written".
    static std::string Reason(State state);
    // The same for the configuration dialog, in the user's language; empty
    // when usable.
    static std::string Note(State state);

    // Program folder + "/Downloaded".
    static std::string Default(const std::string& programFolder);
    // The folder set in Temp/options.dat, or empty.
    static std::string Configured(const std::string& programFolder);
    // Where a finished file goes now. When a folder is set but cannot be
    // used, `why` (when given) gets the line saying so; else it is emptied.
    static std::string Current(const std::string& programFolder, std::string* why = nullptr);
};
