#include "indexd/limits/server_limits.h"

#include <sys/resource.h>

#include <algorithm>

#include "indexd/core/server_config.h"
#include "indexd/limits/login_slots.h"

size_t RaiseDescriptorLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 1024;
    if (limit.rlim_cur < limit.rlim_max) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
    }
    return limit.rlim_cur == RLIM_INFINITY ? size_t(1) << 20 : static_cast<size_t>(limit.rlim_cur);
}

ConnectionLimits FitConnectionLimits(const ServerConfig& config, size_t descriptors) {
    // Every user has a session and a search connection; a part more may be
    // on their way in. The web and probe ports serve short requests.
    const size_t wanted = config.maxUsers + LoginSlots::For(config.maxUsers);
    const size_t available = descriptors > kOwnDescriptors + 16 ? descriptors - kOwnDescriptors : 16;
    ConnectionLimits l{};
    // The users come first: the web port is sure of a floor, and past the
    // users' connections it takes what is left, up to 4096 (web requests are
    // short and bounded in time; a waiting one costs a descriptor and a few
    // bytes). Taking its 4096 first cost a server at 20,000 descriptors a
    // thousand users.
    const size_t webFloor = std::min<size_t>(256, std::max<size_t>(available / 8, 2));
    l.probes = std::min<size_t>(64, std::max<size_t>(available / 16, 1));
    const size_t rest = available > webFloor + l.probes + 2 ? available - webFloor - l.probes : 2;
    l.sessions = l.searches = std::max<size_t>(1, std::min(wanted, rest / 2));
    const size_t used = l.probes + l.sessions + l.searches;
    l.web = std::min<size_t>(4096, std::max(webFloor, available > used ? available - used : 0));
    if (l.sessions < wanted)
        l.shortfall = "descriptor limit " + std::to_string(descriptors) + ": at most " + std::to_string(l.sessions) +
                      " session and search connections each, fewer than the " + std::to_string(config.maxUsers) +
                      " users allowed";
    const size_t perHost = config.connectionsPerHost;
    l.sessionsPerHost = std::min(perHost, l.sessions);
    l.searchesPerHost = std::min(perHost, l.searches);
    l.webPerHost = std::min(2 * perHost, l.web);
    l.probesPerHost = std::min(perHost, l.probes);
    return l;
}
