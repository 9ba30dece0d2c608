#include "gui/search_page.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "app/main_form.h"
#include "gui/control_binding.h"
#include "gui/list_view_widget.h"
#include "gui/named.h"

SearchPage::SearchPage(TMainForm& form, QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);

    auto* query = Named(new QGroupBox(tr("Pieskos parametrai"), this), "QueryPanel");
    auto* grid = new QGridLayout(query);
    struct Choice {
        QString caption;
        const char* name;
        TComboBox& model;
    };
    const Choice choices[] = {
        {tr("Atlikejas"), "artistBox", form.artistBox}, {tr("Daina"), "songBox", form.songBox},
        {tr("Albumas"), "albumBox", form.albumBox},     {tr("Kokybe"), "qualityBox", form.qualityBox},
        {tr("Dydis"), "sizeBox", form.sizeBox},         {tr("Rezultatai"), "resultBox", form.resultBox}};
    int column = 0;
    for (const Choice& choice : choices) {
        auto* combo = Named(new QComboBox(query), choice.name);
        BindCombo(combo, choice.model);
        auto* label = new QLabel(choice.caption, query);
        label->setBuddy(combo);
        grid->addWidget(label, 0, column);
        grid->addWidget(combo, 1, column);
        ++column;
    }
    auto* searchBox = Named(new QLineEdit(query), "searchBox");
    BindEdit(searchBox, form.searchBox);
    connect(searchBox, &QLineEdit::returnPressed, this, [&form] { form.searchBoxKeyDown(13); });
    grid->addWidget(searchBox, 2, 0, 1, 4);
    auto* searchButton = Named(new QPushButton(query), "searchButton");
    BindButton(searchButton, form.searchButton, [&form] { form.searchButtonClick(); });
    grid->addWidget(searchButton, 2, 4);
    auto* cleanup = Named(new QPushButton(query), "CleanupQueryButton");
    cleanup->setIcon(QApplication::style()->standardIcon(QStyle::SP_DialogResetButton));
    BindButton(cleanup, form.CleanupQueryButton, [&form] { form.CleanupQueryButtonClick(); });
    grid->addWidget(cleanup, 2, 5, Qt::AlignLeft);
    layout->addWidget(query);

    auto* results = Named(new ListViewWidget(form.foundMp3List,
                                             {.rowImages = false,
                                              .multiSelect = true,
                                              .onColumnClick = [&form](int c) { form.foundMp3ListColumnClick(c); },
                                              .onDblClick = [&form] { form.foundMp3ListDblClick(); }},
                                             this),
                          "foundMp3List");
    layout->addWidget(results, 1);

    auto* bar = new QHBoxLayout;
    auto* download = Named(new QPushButton(this), "downloadButton");
    BindButton(download, form.downloadButton, [&form] { form.downloadButton1Click(); });
    bar->addWidget(download);
    auto* byUser = Named(new QPushButton(this), "Mp3ByUserButton");
    BindButton(byUser, form.Mp3ByUserButton, [&form] { form.Mp3ByUserButtonClick(); });
    bar->addWidget(byUser);
    auto* status = Named(new QLabel(this), "statusLabel");
    BindLabel(status, form.statusLabel);
    bar->addWidget(status, 1);
    // The paging buttons have no action of their own yet; they mirror their state.
    auto* previous = Named(new QPushButton(this), "PrevResultsButton");
    BindButton(previous, form.PrevResultsButton, nullptr);
    bar->addWidget(previous);
    auto* next = Named(new QPushButton(this), "NextResultsButton");
    BindButton(next, form.NextResultsButton, nullptr);
    bar->addWidget(next);
    layout->addLayout(bar);
}
