#include "indexd/core/server_config.h"

#include "indexd/core/wire_text.h"

namespace {

bool Number(const std::string& text, uint64_t max, uint64_t& out) {
    const auto v = ParseDecimal(text);
    if (!v || *v > max) return false;
    out = *v;
    return true;
}

// Names and cities go into the line-per-value server index.
bool OneLine(const std::string& text) {
    return !text.empty() && !HasControlBytes(text);
}

}  // namespace

#ifndef SONDREL_VERSION
#define SONDREL_VERSION "1.0"
#endif

std::string ServerVersion() {
    return "sondrel-indexd " SONDREL_VERSION "\nprotocol version 011\n";
}

std::string ServerUsage() {
    return "usage: sondrel-indexd [options] | --help | --version\n"
           "  --address A          bind address of every listener (default 127.0.0.1)\n"
           "  --public-address A   the address the server index gives (default: --address)\n"
           "  --ftp HOST           an FTP server to hand out (repeat; default: --address)\n"
           "  --db PATH            the SQLite file of users and requests (default indexd.db)\n"
           "  --cluster CONNINFO   be a front end of a network of servers that share a PostgreSQL\n"
           "                       database (a libpq connection string; also from SONDREL_CLUSTER in\n"
           "                       the environment, which keeps a password off the command line);\n"
           "                       --db is then unused\n"
           "  --link-port N        where the network's front ends ask each other (default 1502)\n"
           "  --max-users N        users online at most (default 500)\n"
           "  --idle-limit S       seconds of silence before 401 (default 300)\n"
           "  --login-limit S      seconds a session has to log in (default 10)\n"
           "  --per-host N         connections from one address per port (default 16, web 32)\n"
           "  --memory MB          for client buffers and shared-file lists together (default 2048)\n"
           "  --http-port N        server index and chat page (default 8080, 0: none)\n"
           "  --session-port N, --search-port N, --probe-port N   (1500, 1600, 1501)\n"
           "  --name NAME, --city CITY   this server in the server index\n"
           "  --peer NAME,CITY,ADDRESS   another server for the server index (repeat)\n"
           "  --password-hash interactive|moderate|minimal   Argon2id cost (default interactive)\n"
           "  --password-threads N threads that hash passwords (default: one per core)\n"
           "  --request-days N     days an open request waits to be fulfilled (default 7)\n"
           "  --db-budget MB       past this size of the database, new users and requests are put off\n"
           "                       (default 1024)\n"
           "  --registrations N    new users from one address in an hour (default 3)\n"
           "  --log PATH           the log, appended to and reopened on SIGHUP (default: standard error)\n"
           "  --ftp-root DIR       the FTP server's folder, when on this machine: a delivered file\n"
           "                       is removed from it once no open request names it\n"
           "  --quiet              no log lines\n";
}

std::optional<ServerConfig> ParseServerArguments(const std::vector<std::string>& args, std::string& message) {
    ServerConfig c;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& option = args[i];
        if (option == "--help" || option == "-h") {
            message = ServerUsage();
            return std::nullopt;
        }
        if (option == "--version") {
            message = ServerVersion();
            return std::nullopt;
        }
        if (option == "--quiet") {
            c.quiet = true;
            continue;
        }
        // Every other option the usage lists takes a value: an option it
        // does not list is unknown, whether or not a value follows.
        if (option.rfind("--", 0) != 0 || ServerUsage().find(" " + option + " ") == std::string::npos) {
            message = "sondrel-indexd: unknown option " + option + "\n" + ServerUsage();
            return std::nullopt;
        }
        if (i + 1 >= args.size()) {
            message = "sondrel-indexd: " + option + " needs a value\n" + ServerUsage();
            return std::nullopt;
        }
        const std::string& value = args[++i];
        uint64_t n = 0;
        auto port = [&](int& out) {
            if (!Number(value, 65535, n)) return false;
            out = static_cast<int>(n);
            return true;
        };
        bool ok = true;
        if (option == "--address")
            c.address = value;
        else if (option == "--public-address")
            c.publicAddress = value;
        else if (option == "--ftp")
            ok = OneLine(value) && !ContainsAny(value, ":| ") && (c.ftpServers.push_back(value), true);
        else if (option == "--ftp-root")
            ok = !value.empty() && (c.ftpRoot = value, true);
        else if (option == "--db")
            c.database = value;
        else if (option == "--cluster")
            ok = !value.empty() && (c.cluster = value, true);
        else if (option == "--link-port")
            ok = port(c.linkPort) && c.linkPort > 0;
        else if (option == "--max-users")
            ok = Number(value, 1000000, n) && n > 0 && (c.maxUsers = n, true);
        else if (option == "--idle-limit")
            ok = Number(value, 86400, n) && n > 0 && (c.idleLimit = std::chrono::seconds(n), true);
        else if (option == "--login-limit")
            ok = Number(value, 3600, n) && n > 0 && (c.loginLimit = std::chrono::seconds(n), true);
        else if (option == "--per-host")
            ok = Number(value, 100000, n) && n > 0 && (c.connectionsPerHost = n, true);
        else if (option == "--memory")
            ok = Number(value, 1u << 20, n) && n >= 16 && (c.memoryMiB = n, true);
        else if (option == "--http-port")
            ok = port(c.httpPort);
        else if (option == "--session-port")
            ok = port(c.sessionPort);
        else if (option == "--search-port")
            ok = port(c.searchPort);
        else if (option == "--probe-port")
            ok = port(c.probePort);
        else if (option == "--password-threads")
            ok = Number(value, 64, n) && n > 0 && (c.passwordThreads = static_cast<int>(n), true);
        else if (option == "--request-days")
            ok = Number(value, 3650, n) && n > 0 && (c.requestLifetime = std::chrono::seconds(n * 86400), true);
        else if (option == "--db-budget")
            ok = Number(value, uint64_t(1) << 30, n) && n > 0 && (c.databaseBudget = n << 20, true);
        else if (option == "--registrations")
            ok = Number(value, 1000000, n) && n > 0 && (c.registrationsPerHour = n, true);
        else if (option == "--log")
            ok = !value.empty() && (c.logFile = value, true);
        else if (option == "--name")
            ok = OneLine(value) && (c.name = value, true);
        else if (option == "--city")
            ok = OneLine(value) && (c.city = value, true);
        else if (option == "--peer") {
            const auto parts = SplitKeepingEmpty(value, ',');
            ok = parts.size() == 3 && OneLine(parts[0]) && OneLine(parts[1]) && OneLine(parts[2]) &&
                 parts[2].find('.') != std::string::npos;
            if (ok) c.peers.push_back({parts[0], parts[1], parts[2]});
        } else if (option == "--password-hash") {
            if (value == "interactive")
                c.passwordLimits = PasswordWorker::Interactive();
            else if (value == "moderate")
                c.passwordLimits = PasswordWorker::Moderate();
            else if (value == "minimal")
                c.passwordLimits = PasswordWorker::Minimal();
            else
                ok = false;
        } else {
            message = "sondrel-indexd: unknown option " + option + "\n" + ServerUsage();
            return std::nullopt;
        }
        if (!ok) {
            message = "sondrel-indexd: bad value for " + option + ": " + value + "\n" + ServerUsage();
            return std::nullopt;
        }
    }
    if (c.advertised().find('.') == std::string::npos || c.advertised() == "0.0.0.0") {
        message = "sondrel-indexd: the server index needs a dotted address: give --public-address\n";
        return std::nullopt;
    }
    return c;
}
