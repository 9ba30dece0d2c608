#include "gui/transfers_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include "app/main_form.h"
#include "gui/control_binding.h"
#include "gui/list_view_widget.h"
#include "gui/named.h"

namespace {

// A heading and its list, one half of the splitter.
QWidget* ListWithHeading(const QString& heading, TListView& model, const char* name, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(heading, box);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    layout->addWidget(label);
    // Transfer rows stay in the order the engines keep them: no sorting.
    layout->addWidget(Named(new ListViewWidget(model,
                                               {.rowImages = true,
                                                .multiSelect = true,
                                                .widenToText = true,
                                                .onColumnClick = nullptr,
                                                .onDblClick = nullptr},
                                               box),
                            name),
                      1);
    return box;
}

}  // namespace

TransfersPage::TransfersPage(TMainForm& form, QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    auto* split = new QSplitter(Qt::Vertical, this);
    split->setChildrenCollapsible(false);
    split->addWidget(ListWithHeading(tr("Priimamos bylos"), form.downloadListView, "downloadListView", split));
    split->addWidget(ListWithHeading(tr("Siunciamos bylos"), form.UploadListView, "UploadListView", split));
    layout->addWidget(split, 1);

    auto* bar = new QHBoxLayout;
    struct Action {
        const char* name;
        TButton& model;
        Handler onClick;
    };
    const Action actions[] = {
        {"CancelDownloadButton", form.CancelDownloadButton, [&form] { form.CancelDownloadButtonClick(); }},
        {"ResumeDownloadButton", form.ResumeDownloadButton, [&form] { form.ResumeDownloadButtonClick(); }},
        {"PauseDownloadButton", form.PauseDownloadButton, [&form] { form.PauseDownloadButtonClick(); }},
        {"SpeedButton1", form.SpeedButton1, [&form] { form.SpeedButton1Click(); }},
        {"SpeedButton2", form.SpeedButton2, [&form] { form.SpeedButton2Click(); }},
    };
    for (const Action& action : actions) {
        auto* button = Named(new QPushButton(this), action.name);
        BindButton(button, action.model, action.onClick);
        bar->addWidget(button);
    }
    auto* status = Named(new QLabel(this), "downloadLabel");
    BindLabel(status, form.downloadLabel);
    bar->addWidget(status, 1);
    layout->addLayout(bar);
}
