#pragma once
// What every fuzz target shares: a program folder of its own (Temp/,
// Downloaded/ and Downloaded/Temp/ as an installer would prepare them); an
// application object so that timers and sockets can be made; dialogs that answer every question with Cancel; and the
// cutting of one input into the pieces a socket would hand over.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dialogs.h"

class FuzzedDataProvider;

// Sets up the folder and the application once per process; returns the
// program folder.
const std::string& FuzzProgramFolder();

// The program folder as the current directory while it lives, for code that
// writes beside it (the ID3v2 trace). Only around the call: libFuzzer's own
// paths may be relative to the directory it was started in.
class InProgramFolder {
public:
    InProgramFolder();
    ~InProgramFolder();
    InProgramFolder(const InProgramFolder&) = delete;
    InProgramFolder& operator=(const InProgramFolder&) = delete;

private:
    std::string previous_;
};

// The program folder followed by "/" and `rest`.
std::string FuzzPath(const std::string& rest);

// Replaces the file with exactly these bytes.
void WriteFuzzFile(const std::string& path, std::string_view bytes);

// The logs grow with every input; a long run must not fill the disk.
void ClearFuzzLogs();

// Runs what the handlers left behind for the event loop (deferred deletes,
// queued calls), so that nothing outlives the input.
void FlushFuzzEvents();

// Dialogs with nobody in front of them: messages are counted, every dialog
// is cancelled, no folder is chosen.
class FuzzDialogs : public TDialogs {
public:
    int messages = 0;
    // What the event loop of an open message box does meanwhile.
    std::function<void()> duringMessage;

    void showMessage(const std::string&, const std::string&, TMsgIcon) override {
        ++messages;
        if (duringMessage) duringMessage();
    }
    void editProfile(TPersonForm& form) override;
    void configure(TConfigForm& form) override;
    void chooseServer(TServerListForm& form) override;
    void showAbout() override {}
    bool chooseFolder(const std::string&, std::string&) override { return false; }
};

// The input as a socket might deliver it: the bytes in order, cut into
// pieces of 1 to maxPiece bytes. The cuts are taken from the end of the
// input and the bytes from its start, so a plain seed file still reads as
// its own text.
std::vector<std::string> CutIntoPieces(FuzzedDataProvider& input, size_t maxPiece);
