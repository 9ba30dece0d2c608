#include "headless/search_commands.h"

#include <cstdlib>

#include "app/main_form.h"

namespace {

constexpr int kSearchLimitMs = 60000;

// A row number from 1 as typed, or -1 when it names no row of the list.
int RowIndex(const TListView& list, const std::string& argument) {
    char* end = nullptr;
    const long n = std::strtol(argument.c_str(), &end, 10);
    if (argument.empty() || *end != '\0' || n < 1 || n > list.Count()) return -1;
    return static_cast<int>(n - 1);
}

bool CanSearch(const TMainForm& form) {
    return form.SearchClient.State() == wsConnected && form.searchBox.Enabled();
}

// The search just started ends when the result block has come (the button
// is enabled again) or the connection is gone.
void AnswerWhenFound(TMainForm& form, const std::string& name, const ConsoleReply& reply) {
    TMainForm* f = &form;
    AnswerWhen(
        &form,
        [f] {
            return f->searchButton.Enabled() || f->SearchClient.State() != wsConnected ||
                   !f->searchAnswer.failure().empty();
        },
        [f, name, reply] {
            if (f->SearchClient.State() != wsConnected) {
                reply.err(name + ": the connection closed before the results came");
            } else if (!f->searchAnswer.failure().empty()) {
                reply.err(name + ": search failed: " + f->searchAnswer.failure());
            } else {
                const int n = f->foundMp3List.Count();
                reply.out(name + ": " +
                          (n == 0 ? std::string("no results") : std::to_string(n) + (n == 1 ? " result" : " results")));
            }
            reply.done();
        },
        kSearchLimitMs,
        [name, reply] {
            reply.err(name + ": no results came in " + std::to_string(kSearchLimitMs / 1000) + " s");
            reply.done();
        });
}

}  // namespace

ConsoleCommand SearchCommand() {
    return {"search", "TEXT",
            [](TMainForm& form, const std::string& text, const ConsoleReply& reply) {
                if (!CanSearch(form)) {
                    reply.err("search: not connected to a server");
                    reply.done();
                    return;
                }
                form.CleanupQueryButtonClick();
                form.searchAnswer.ClearFailure();
                form.searchBox.setText(text);
                form.searchButtonClick();
                AnswerWhenFound(form, "search", reply);
            },
            true, true};
}

ConsoleCommand UserCommand() {
    return {"user", "N",
            [](TMainForm& form, const std::string& argument, const ConsoleReply& reply) {
                const int row = RowIndex(form.foundMp3List, argument);
                if (row < 0 || !CanSearch(form)) {
                    reply.err(row < 0 ? "user: no result row " + argument : "user: not connected to a server");
                    reply.done();
                    return;
                }
                form.foundMp3List.setSelected(row);
                form.searchAnswer.ClearFailure();
                form.Mp3ByUserButtonClick();
                AnswerWhenFound(form, "user", reply);
            },
            true};
}

ConsoleCommand ResultsCommand() {
    return {"results", "", [](TMainForm& form, const std::string&, const ConsoleReply& reply) {
                const TListView& list = form.foundMp3List;
                if (list.Count() == 0) reply.out("no results");
                for (int i = 0; i < list.Count(); ++i) {
                    const TListItem& item = list.Item(i);
                    std::string line = std::to_string(i + 1) + "|" + item.caption;
                    for (const std::string& sub : item.subItems) line += "|" + sub;
                    reply.out(line);
                }
            }};
}
