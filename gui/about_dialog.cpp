#include "gui/about_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/named.h"

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("AboutForm");
    setWindowTitle(tr("About"));
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto* version = new QLabel(tr("Sondrel - versija 1.0 ( 2002 )"), this);
    QFont bold = version->font();
    bold.setBold(true);
    version->setFont(bold);
    layout->addWidget(version, 0, Qt::AlignHCenter);
    layout->addWidget(new QLabel("Sondrel by Varnel", this), 0, Qt::AlignHCenter);
    auto* link = Named(new QLabel("<a href=\"http://www.sondrel.lt/\">http://www.sondrel.lt/</a>", this), "Link");
    link->setOpenExternalLinks(true);
    layout->addWidget(link, 0, Qt::AlignHCenter);
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* ok = Named(new QPushButton(tr("OK"), this), "Button1");
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);  // Button1Click
    row->addWidget(ok);
    row->addStretch();
    layout->addLayout(row);
}
