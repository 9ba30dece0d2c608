#include "support/fuzz_support.h"

#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEvent>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "profile/config_form.h"
#include "profile/person_form.h"
#include "session/server_list_form.h"

namespace fs = std::filesystem;

namespace {

struct FuzzProcess {
    std::string folder;
    std::unique_ptr<QCoreApplication> app;
    int argc = 1;
    char name[16] = "sondrel-fuzz";
    char* argv[2] = {name, nullptr};

    FuzzProcess() {
        std::string pattern = (fs::temp_directory_path() / "sondrel-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        folder = pattern;
        fs::create_directories(folder + "/Temp");
        fs::create_directories(folder + "/Downloaded/Temp");
        // No display, ever: the targets use QtCore only.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    ~FuzzProcess() {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
};

FuzzProcess& Process() {
    static FuzzProcess process;
    return process;
}

}  // namespace

const std::string& FuzzProgramFolder() {
    return Process().folder;
}

InProgramFolder::InProgramFolder() : previous_(fs::current_path().string()) {
    fs::current_path(FuzzProgramFolder());
}

InProgramFolder::~InProgramFolder() {
    std::error_code ec;
    fs::current_path(previous_, ec);
}

std::string FuzzPath(const std::string& rest) {
    return FuzzProgramFolder() + "/" + rest;
}

void WriteFuzzFile(const std::string& path, std::string_view bytes) {
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

void ClearFuzzLogs() {
    for (const char* log : {"Temp/clilog.txt", "Temp/client.log", "id3v2.txt"}) ::unlink(FuzzPath(log).c_str());
}

void FlushFuzzEvents() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void FuzzDialogs::editProfile(TPersonForm& form) {
    form.FormShow();
    if (!form.Closed()) form.BitBtn2Click();
}

void FuzzDialogs::configure(TConfigForm& form) {
    form.Button2Click();
}

void FuzzDialogs::chooseServer(TServerListForm& form) {
    form.BitBtn2Click();
}

std::vector<std::string> CutIntoPieces(FuzzedDataProvider& input, size_t maxPiece) {
    std::vector<std::string> pieces;
    while (input.remaining_bytes() > 0) {
        const size_t length = input.ConsumeIntegralInRange<size_t>(1, maxPiece);
        std::string piece = input.ConsumeBytesAsString(length);
        if (piece.empty()) break;
        pieces.push_back(std::move(piece));
    }
    return pieces;
}
