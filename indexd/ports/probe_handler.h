#pragma once
// The probe port: the number of users online and CR LF, then the end.

#include "indexd/net/event_loop.h"

struct ServerState;

class ProbeHandler : public ConnectionHandler {
public:
    ProbeHandler(Connection& connection, const ServerState& state);
    void onInput(std::string_view) override {}
};
