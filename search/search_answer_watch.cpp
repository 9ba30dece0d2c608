#include "search/search_answer_watch.h"

#include "app/main_form.h"
#include "platform/user_text.h"

TSearchAnswerWatch::TSearchAnswerWatch(TMainForm& form, QObject* parent) : QObject(parent), form_(form) {
    limit_.setSingleShot(true);
    limit_.setInterval(kLimitMs);
    connect(&limit_, &QTimer::timeout, this, &TSearchAnswerWatch::TimeUp);
}

void TSearchAnswerWatch::Sent() {
    failure_.clear();
    waiting_ = true;
    limit_.start();
}

bool TSearchAnswerWatch::Ended(bool hadHeader, bool ok) {
    if (!waiting_ || !hadHeader) return false;  // the end of an answer given up: not this search's
    waiting_ = false;
    limit_.stop();
    if (!ok) failure_ = "the server's answer did not check out";
    return true;
}

void TSearchAnswerWatch::Stop() {
    limit_.stop();
    waiting_ = false;
}

void TSearchAnswerWatch::DataAvailable() {
    form_.searchLines.readFrom(form_.SearchClient);
    const BlockReceiver& block = form_.searchBlock;
    // Past its announced size a block can never check out, and without an
    // end line the search would wait for ever.
    if (waiting_ && block.active() && block.textReceived > block.textSize)
        GiveUp("Search answer longer than announced (" + std::to_string(block.textReceived) + " bytes of text, " +
                   std::to_string(block.textSize) + " announced) without its end line: answer dropped",
               "the server's answer ran past its announced size",
               Translate("SearchAnswer", "Paieska nepavyko: serverio atsakymas ilgesnis nei paskelbta"));
}

void TSearchAnswerWatch::TimeUp() {
    if (!waiting_ || form_.SearchClient.State() != wsConnected) return;
    const std::string seconds = std::to_string(limit_.interval() / 1000);
    GiveUp("No complete search answer in " + seconds + " s: answer dropped",
           "no complete answer came in " + seconds + " s",
           FillArgs(Translate("SearchAnswer", "Paieska nepavyko: serveris neatsake per %1 s"), {seconds}));
}

void TSearchAnswerWatch::GiveUp(const std::string& logLine, const std::string& failure, const std::string& status) {
    limit_.stop();
    waiting_ = false;
    form_.LogDebug(logLine);
    // The rest of that answer finds no block to join: its text lines are
    // dropped and its end line is not taken for the next answer's.
    form_.searchLines.reset();
    failure_ = failure;
    form_.statusLabel.setText(status);
    form_.searchButton.setEnabled(true);  // the user may search again
}
