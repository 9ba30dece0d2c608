#pragma once
// A main form in a sandbox for the shared-file list's tests, with every
// debug line it writes, and MP3 files made to measure.

#include <QObject>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

// An environment setting for the life of a test, the earlier value restored.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

#include "app/main_form.h"
#include "profile/person.h"
#include "support/sandbox.h"
#include "support/scripted_dialogs.h"
#include "support/session_start.h"

struct LibraryForm {
    Sandbox sandbox;
    ScriptedDialogs dialogs;
    TMainForm form{dialogs};
    std::vector<std::string> debug;  // messages without their time stamps

    explicit LibraryForm(const std::string& user = "Jonas") {
        if (!user.empty()) sandbox.write("Temp/person.txt", user + "\njonas@example.lt\nslapta\nKaunas\n1\n");
        form.FormCreate();
        QuietTimers(form);
        QObject::connect(&form, &TMainForm::debugLogged,
                         [this](const std::string& line) { debug.push_back(line.substr(25)); });
    }
    bool logged(const std::string& message) const {
        for (const auto& line : debug)
            if (line == message) return true;
        return false;
    }
};

// One row as "caption|sub1|...|sub8".
inline std::string RowText(const TListItem& item) {
    std::string text = item.caption;
    for (const auto& s : item.subItems) text += "|" + s;
    return text;
}

inline std::vector<std::string> Captions(const TListView& list) {
    std::vector<std::string> out;
    for (const auto& item : list.Items()) out.push_back(item.caption);
    return out;
}

inline TListItem Row(const std::string& artist, const std::string& song, const std::string& size = "1000",
                     const std::string& album = "", const std::string& comment = "") {
    TListItem item;
    item.caption = artist;
    item.subItems = {song, album, "2001", "128", size, comment, artist + " - " + song + ".mp3", "/srv/music/"};
    return item;
}

// 500 bytes of audio, then a 128-byte ID3v1 tag when an artist is given.
inline std::string Id3v1File(const std::string& artist, const std::string& title, const std::string& album = "",
                             const std::string& year = "", const std::string& comment = "") {
    std::string file(500, '\xFF');
    if (artist.empty() && title.empty()) return file;
    std::string tag = "TAG";
    auto field = [&tag](const std::string& text, size_t width) {
        std::string f = text.substr(0, width);
        f.resize(width, '\0');
        tag += f;
    };
    field(title, 30);
    field(artist, 30);
    field(album, 30);
    field(year, 4);
    field(comment, 30);
    tag += '\x0C';
    return file + tag;
}

// An ID3v2.3 head with TPE1 and TIT2 frames before 700 bytes of audio.
inline std::string Id3v2File(const std::string& artist, const std::string& title, const std::string& tail = "") {
    using namespace std::string_literals;
    std::string bytes = "ID3\x03\0\0\0\0\x10\0"s;
    auto frame = [&bytes](const std::string& id, const std::string& text) {
        const size_t size = text.size() + 1;
        bytes += id + "\0\0"s + char(size >> 8) + char(size & 0xff) + "\0\0\0"s + text;
    };
    if (!artist.empty()) frame("TPE1", artist);
    frame("TIT2", title);
    frame("TALB", "V2 Album");
    bytes.resize(700, '\0');
    return bytes + std::string(400, '\xFF') + tail;
}
