#include "gui/library_page.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "app/main_form.h"
#include "gui/control_binding.h"
#include "gui/list_view_widget.h"
#include "gui/named.h"

namespace {

QLabel* Picture(TImage& model, QStyle::StandardPixmap pixmap, const char* name, QWidget* parent) {
    auto* label = Named(new QLabel(parent), name);
    label->setPixmap(QApplication::style()->standardIcon(pixmap).pixmap(16, 16));
    label->setFixedWidth(16);
    label->setScaledContents(true);
    BindImage(label, model);
    return label;
}

}  // namespace

LibraryPage::LibraryPage(TMainForm& form, QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    auto* files = Named(new ListViewWidget(form.MyMp3Files,
                                           {.rowImages = true,
                                            .onColumnClick = [&form](int c) { form.MyMp3FilesColumnClick(c); },
                                            .onDblClick = [&form] { form.MyMp3FilesDblClick(); }},
                                           this),
                        "MyMp3Files");
    layout->addWidget(files, 1);

    auto* bar = new QHBoxLayout;
    bar->addWidget(Picture(form.BoxImage, QStyle::SP_DriveHDIcon, "BoxImage", this));
    bar->addWidget(Picture(form.SearchImage, QStyle::SP_FileDialogContentsView, "SearchImage", this));
    auto* count = Named(new QLabel(this), "FindLabel");
    BindLabel(count, form.FindLabel);
    bar->addWidget(count, 1);
    auto* listen = Named(new QPushButton(this), "listenToMyMp3");
    listen->setIcon(QApplication::style()->standardIcon(QStyle::SP_MediaPlay));
    BindButton(listen, form.listenToMyMp3, [&form] { form.listenToMyMp3Click(); });
    bar->addWidget(listen);
    auto* rescan = Named(new QPushButton(this), "SearchMyMp3Button");
    BindButton(rescan, form.SearchMyMp3Button, [&form] { form.SearchMyMp3ButtonClick(); });
    bar->addWidget(rescan);
    layout->addLayout(bar);
}
