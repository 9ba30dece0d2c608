#pragma once
// Keeps the profile dialog single. The start-up timers may both ask for a
// profile while the user has not answered yet; a second dialog on top of the
// first would leave the older, empty one behind, whose OK writes an empty
// profile over the one just given. While a dialog is open a caller does not
// open another: it goes on without it, or asks to be called again once the
// open dialog has been answered.

#include <functional>
#include <vector>

class QObject;

class ProfilePrompt {
public:
    // Continuations run from the event loop, with `context` as their owner.
    explicit ProfilePrompt(QObject* context) : context_(context) {}

    bool isOpen() const { return open_; }

    // Marks the dialog open for its own lifetime.
    class Showing {
    public:
        explicit Showing(ProfilePrompt& prompt);
        ~Showing();
        Showing(const Showing&) = delete;
        Showing& operator=(const Showing&) = delete;

    private:
        ProfilePrompt& prompt_;
    };

    // `then` runs once the open dialog is answered, after its caller went on.
    void afterAnswer(std::function<void()> then);

private:
    QObject* context_;
    bool open_ = false;
    std::vector<std::function<void()>> waiting_;
};
