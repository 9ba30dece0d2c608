#include "gui/folder_guard.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <cstdio>

#include "platform/instance_lock.h"

bool TakeFolderForWindow(TInstanceLock& lock, const std::string& folder) {
    TInstanceLock::Holder holder;
    std::string warning;
    if (lock.acquire(folder, TInstanceLock::Kind::Window, holder, warning)) {
        if (!warning.empty()) std::fprintf(stderr, "sondrel: %s\n", warning.c_str());
        return true;
    }
    if (holder.kind == TInstanceLock::Kind::Window && AskWindowForward(holder.pid)) {
        std::fprintf(stderr, "sondrel: Sondrel already runs in %s (pid %ld); its window is brought forward\n",
                     folder.c_str(), holder.pid);
        return false;
    }
    const char* kind = TInstanceLock::KindName(holder.kind);
    std::fprintf(stderr, "sondrel: Sondrel already runs in %s (%s, pid %ld)\n", folder.c_str(), kind, holder.pid);
    const QString text =
        holder.kind == TInstanceLock::Kind::Node
            ? QCoreApplication::translate("FolderGuard",
                                          "Sioje programos direktorijoje (%1) jau veikia Sondrel mazgas (procesas %2).")
                  .arg(QString::fromStdString(folder))
                  .arg(holder.pid)
            : QCoreApplication::translate("FolderGuard", "Sioje programos direktorijoje (%1) jau veikia Sondrel.")
                  .arg(QString::fromStdString(folder));
    QMessageBox box(QMessageBox::Information, "Sondrel", text, QMessageBox::Ok);
    box.exec();
    return false;
}
