#include "session/server_memory.h"

#include <QUrl>

TServerMemory::TServerMemory(const std::string& settingsPath, const std::string& programFolder)
    : settings_(QString::fromStdString(settingsPath), QSettings::IniFormat), programFolder_(programFolder) {}

// A folder's "/" would make groups of its own in the file.
QString TServerMemory::group() const {
    return "Servers/" + QString::fromLatin1(QUrl::toPercentEncoding(QString::fromStdString(programFolder_)));
}

std::optional<RememberedServer> TServerMemory::last() const {
    settings_.sync();
    settings_.beginGroup(group());
    RememberedServer server{settings_.value("address").toString().toStdString(),
                            settings_.value("name").toString().toStdString(),
                            settings_.value("city").toString().toStdString(), settings_.value("atOnce").toBool()};
    settings_.endGroup();
    if (server.address.empty()) return std::nullopt;
    return server;
}

void TServerMemory::remember(const RememberedServer& server) {
    settings_.beginGroup(group());
    settings_.setValue("address", QString::fromStdString(server.address));
    settings_.setValue("name", QString::fromStdString(server.name));
    settings_.setValue("city", QString::fromStdString(server.city));
    settings_.setValue("atOnce", server.atOnce);
    settings_.endGroup();
    settings_.sync();
}
