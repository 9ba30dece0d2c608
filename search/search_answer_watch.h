#pragma once
// Watches the answer to each SEARCH line on the search connection: an answer
// that runs past the size its header announced, or that has not ended
// within the time limit, is given up. The search then fails where the user
// looks (the page's status, the console's answer, a debug line), and what is
// left of that answer finds nothing to join: its text lines are dropped and
// its end line, without a header of its own, is not taken for the next
// answer's, so the connection is in step again for the next search.

#include <QObject>
#include <QTimer>
#include <string>

class TMainForm;

class TSearchAnswerWatch : public QObject {
    Q_OBJECT
public:
    static constexpr int kLimitMs = 30000;

    explicit TSearchAnswerWatch(TMainForm& form, QObject* parent = nullptr);

    void setLimit(int ms) { limit_.setInterval(ms); }
    // A SEARCH line went out: its answer is due within the limit.
    void Sent();
    // An end line came: `hadHeader` when a block was being received, `ok`
    // when it checked out. An end line without a header (the rest of an
    // answer given up) ends nothing; false then.
    bool Ended(bool hadHeader, bool ok);
    // The search connection's data event: the bytes go to the form's line
    // reader; an answer past its size is given up at once.
    void DataAvailable();
    // The session ended: no answer is due any more.
    void Stop();

    // Why the last search failed, for the console; "" when it did not (yet).
    const std::string& failure() const { return failure_; }
    // A new search is armed: an earlier failure is not its answer.
    void ClearFailure() { failure_.clear(); }

private:
    void GiveUp(const std::string& logLine, const std::string& failure, const std::string& status);
    void TimeUp();

    TMainForm& form_;
    QTimer limit_;
    bool waiting_ = false;  // a SEARCH line went out and its answer has not ended
    std::string failure_;
};
