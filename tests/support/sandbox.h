#pragma once
// A program folder of the test's own: a fresh directory with Temp/,
// Downloaded/ and Downloaded/Temp/ prepared (as an installer would), made the
// current directory for the test's life and removed afterwards.

#include <string>

class Sandbox {
public:
    enum Layout { Prepared, Empty };
    explicit Sandbox(Layout layout = Prepared);
    ~Sandbox();
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    const std::string& folder() const { return folder_; }
    std::string path(const std::string& rest) const { return folder_ + "/" + rest; }

    void write(const std::string& rest, const std::string& bytes) const;
    std::string read(const std::string& rest) const;  // empty when missing
    bool exists(const std::string& rest) const;
    void mkdir(const std::string& rest) const;

private:
    std::string folder_;
    std::string previous_;
};
