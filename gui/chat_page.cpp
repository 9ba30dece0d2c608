#include "gui/chat_page.h"

#include <QLabel>
#include <QVBoxLayout>

#include "app/main_form.h"
#include "gui/chat_view.h"

ChatPage::ChatPage(TMainForm& form, QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(tr("IRC #Sondrel"), this);
    QFont large = heading->font();
    large.setBold(true);
    large.setPointSizeF(large.pointSizeF() * 1.4);
    heading->setFont(large);
    layout->addWidget(heading);
    layout->addWidget(new QLabel(tr("Sveiki atvyke i Sondrel vartotoju pokalbius!"), this));
    layout->addWidget(new ChatView(form.ChatBrowser, this), 1);
}
