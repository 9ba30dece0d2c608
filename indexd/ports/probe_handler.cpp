#include "indexd/ports/probe_handler.h"

#include "indexd/ports/server_state.h"

ProbeHandler::ProbeHandler(Connection& connection, const ServerState& state) {
    connection.send(std::to_string(state.usersOnline()) + "\r\n");
    connection.closeAfterSending();
}
