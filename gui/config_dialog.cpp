#include "gui/config_dialog.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/control_binding.h"
#include "gui/named.h"
#include "profile/config_form.h"

ConfigDialog::ConfigDialog(TConfigForm& form, QWidget* parent)
    : FormDialog(
          form, [&form] { form.Button2Click(); }, parent) {
    setObjectName("ConfigForm");
    setWindowTitle(QCoreApplication::translate("TConfigForm", TConfigForm::kCaption));
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(new QLabel(QCoreApplication::translate("TConfigForm", TConfigForm::kFolderLabel), this));

    auto* row = new QHBoxLayout;
    auto* folder = Named(new QLineEdit(this), "downloadDir");
    folder->setMinimumWidth(340);
    BindEdit(folder, form.downloadDir);
    row->addWidget(folder);
    auto* pick = Named(new QPushButton(this), "SpeedButton1");
    pick->setAutoDefault(false);
    BindButton(pick, form.SpeedButton1, [&form] { form.SpeedButton1Click(); });
    row->addWidget(pick);
    layout->addLayout(row);
    auto* folderNote = Named(new QLabel(this), "folderNote");
    BindLabel(folderNote, form.folderNote);
    layout->addWidget(folderNote);

    layout->addWidget(new QLabel(QCoreApplication::translate("TConfigForm", TConfigForm::kServerIndexLabel), this));
    auto* serverIndex = Named(new QLineEdit(this), "serverIndexUrl");
    serverIndex->setMinimumWidth(340);
    BindEdit(serverIndex, form.serverIndexUrl);
    layout->addWidget(serverIndex);
    auto* serverIndexNote = Named(new QLabel(this), "serverIndexNote");
    BindLabel(serverIndexNote, form.serverIndexNote);
    layout->addWidget(serverIndexNote);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok = Named(new QPushButton(this), "Button1");
    ok->setDefault(true);
    BindButton(ok, form.Button1, [&form] { form.Button1Click(); });
    auto* cancel = Named(new QPushButton(this), "Button2");
    BindButton(cancel, form.Button2, [&form] { form.Button2Click(); });
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
}
