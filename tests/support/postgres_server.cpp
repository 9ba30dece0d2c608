#include "support/postgres_server.h"

#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

// The newest PostgreSQL whose programs are installed.
std::string ServerPrograms() {
    std::error_code ec;
    std::string best;
    for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", ec)) {
        const std::string bin = entry.path().string() + "/bin";
        if (std::filesystem::exists(bin + "/pg_ctl") && bin > best) best = bin;
    }
    return best;
}

std::string Quoted(const std::string& text) {
    std::string q = "'";
    for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

}  // namespace

PostgresServer::PostgresServer() : bin_(ServerPrograms()) {
    if (bin_.empty()) {
        error_ = "no PostgreSQL server programs under /usr/lib/postgresql (scripts/setup installs them)";
        return;
    }
    char pattern[] = "/tmp/sondrel-pg-XXXXXX";
    if (!::mkdtemp(pattern)) {
        error_ = "cannot make a temporary folder";
        return;
    }
    folder_ = pattern;
    if (::geteuid() == 0) {
        const passwd* pg = ::getpwnam("postgres");
        if (!pg || ::chown(folder_.c_str(), pg->pw_uid, pg->pw_gid) != 0) {
            error_ = "cannot give " + folder_ + " to the postgres user";
            return;
        }
    }
    std::string out;
    if (run("initdb", "-D " + Quoted(folder_ + "/data") + " -E SQL_ASCII --locale=C -A trust -U postgres --no-sync",
            &out) != 0) {
        error_ = "initdb failed: " + out;
        return;
    }
    start();
}

PostgresServer::~PostgresServer() {
    if (running_) stop("immediate");
    if (!folder_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
}

std::string PostgresServer::conninfo() const {
    return "host=" + folder_ + " port=" + std::to_string(port_) + " dbname=postgres user=postgres";
}

int PostgresServer::run(const std::string& program, const std::string& args, std::string* output) const {
    // From a folder the server's user may enter.
    std::string command = "cd / && " + Quoted(bin_ + "/" + program) + " " + args + " 2>&1";
    if (::geteuid() == 0) command = "runuser -u postgres -- sh -c " + Quoted(command);
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return -1;
    std::array<char, 4096> buffer;
    size_t n;
    std::string text;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) text.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    if (output) *output = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool PostgresServer::start() {
    std::string out;
    // No TCP at all: the socket in the folder is the only way in; fsync
    // off, since a test's data need not outlive the machine.
    const std::string options = "-k " + folder_ + " -p " + std::to_string(port_) +
                                " -c listen_addresses='' -c fsync=off -c max_connections=200";
    if (run("pg_ctl",
            "-D " + Quoted(folder_ + "/data") + " -l " + Quoted(folder_ + "/log") + " -w -t 60 -o " + Quoted(options) +
                " start",
            &out) != 0) {
        error_ = "pg_ctl start failed: " + out;
        running_ = false;
        return false;
    }
    running_ = true;
    return true;
}

bool PostgresServer::stop(const std::string& mode) {
    std::string out;
    const bool ok = run("pg_ctl", "-D " + Quoted(folder_ + "/data") + " -m " + mode + " -w -t 60 stop", &out) == 0;
    if (!ok) error_ = "pg_ctl stop failed: " + out;
    running_ = !ok;
    return ok;
}

std::string PostgresServer::sql(const std::string& command) const {
    std::string out;
    run("psql",
        "-X -A -t -q -h " + Quoted(folder_) + " -p " + std::to_string(port_) + " -U postgres -d postgres -c " +
            Quoted(command),
        &out);
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}
