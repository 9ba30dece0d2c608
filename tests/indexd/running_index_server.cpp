#include "running_index_server.h"

RunningIndexServer::RunningIndexServer(const std::string& address, const std::string& database,
                                       const std::function<void(ServerConfig&)>& change) {
    config_.address = address;
    config_.database = database;
    config_.passwordLimits = PasswordWorker::Minimal();
    // Tests register many users from one address; the limit has tests of its own.
    config_.registrationsPerHour = 1000000;
    if (change) change(config_);
    server_ = std::make_unique<IndexServer>(config_, [this](const std::string& line) {
        std::lock_guard lock(mutex_);
        log_.push_back(line);
    });
    started_ = server_->start(error_);
    if (started_) thread_ = std::thread([this] { server_->run(); });
}

RunningIndexServer::~RunningIndexServer() {
    stop();
}

void RunningIndexServer::stop() {
    if (!server_) return;
    if (thread_.joinable()) {
        server_->stop();
        thread_.join();
    }
    server_.reset();
}

std::vector<std::string> RunningIndexServer::log() const {
    std::lock_guard lock(mutex_);
    return log_;
}

bool RunningIndexServer::logged(const std::string& text) const {
    for (const std::string& line : log())
        if (line.find(text) != std::string::npos) return true;
    return false;
}
