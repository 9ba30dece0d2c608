#include "headless/console_commands.h"

#include <QTimer>
#include <memory>

#include "app/main_form.h"
#include "headless/library_commands.h"
#include "headless/search_commands.h"
#include "headless/transfer_commands.h"

std::vector<ConsoleCommand> ConsoleCommands() {
    std::vector<ConsoleCommand> commands{ScanCommand(),     SearchCommand(),    UserCommand(),   ResultsCommand(),
                                         DownloadCommand(), TransfersCommand(), UploadsCommand()};
    for (ConsoleCommand& c : TransferButtonCommands()) commands.push_back(std::move(c));
    return commands;
}

void AnswerWhen(QObject* context, std::function<bool()> over, std::function<void()> answer, int limitMs,
                std::function<void()> late) {
    auto* poll = new QTimer(context);
    auto* limit = new QTimer(poll);
    limit->setSingleShot(true);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, over = std::move(over), answer = std::move(answer)] {
        if (!over()) return;
        poll->stop();
        poll->deleteLater();
        answer();
    });
    QObject::connect(limit, &QTimer::timeout, poll, [poll, late = std::move(late)] {
        poll->stop();
        poll->deleteLater();
        late();
    });
    poll->start(50);
    limit->start(limitMs);
}
