#include "gui/server_list_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "gui/control_binding.h"
#include "gui/list_view_widget.h"
#include "gui/named.h"
#include "gui/text_codec.h"
#include "session/server_list_form.h"

ServerListDialog::ServerListDialog(TServerListForm& form, QWidget* parent)
    : FormDialog(
          form, [&form] { form.BitBtn2Click(); }, parent) {
    setObjectName("ServerListForm");
    setWindowTitle(QCoreApplication::translate("TServerListForm", TServerListForm::kCaption));
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto* title = Named(new QLabel(this), "Label1");
    BindLabel(title, form.Label1);
    layout->addWidget(title);
    auto* servers = Named(
        new ListViewWidget(
            form.ServerListView,
            {.rowImages = false, .onColumnClick = nullptr, .onDblClick = [&form] { form.ServerListViewDblClick(); }},
            this),
        "ServerListView");
    servers->setFixedSize(500, 240);
    // The user count's column takes the room left beside it, so its caption shows whole.
    servers->header()->setStretchLastSection(true);
    layout->addWidget(servers);
    auto* prompt = Named(new QLabel(this), "Label2");
    BindLabel(prompt, form.Label2);
    layout->addWidget(prompt);
    auto* probe = Named(new QLabel(this), "Label3");
    probe->setMinimumHeight(probe->fontMetrics().height());
    BindLabel(probe, form.Label3);
    layout->addWidget(probe);
    auto* remember = Named(new QCheckBox(ToQString(form.RememberCheck.Caption()), this), "RememberCheck");
    remember->setChecked(form.RememberCheck.Checked());
    connect(remember, &QCheckBox::toggled, &form.RememberCheck, &TCheck::setChecked);
    layout->addWidget(remember);

    layout->addLayout(OkCancelRow(
        form.BitBtn1, [&form] { form.BitBtn1Click(); }, form.BitBtn2, [&form] { form.BitBtn2Click(); }));
}
