// The server's sockets: HTTP for the page's files and the WebSocket endpoint
// /session, whose messages go to the rooms. One thread, one event loop.
#pragma once

#include <vector>

#include "server/options.h"
#include "server/pageFiles.h"
#include "server/rooms.h"

namespace server {

// Listens and serves until SIGINT or SIGTERM. Returns the exit status: 0
// after a signal, 1 with a line on standard error if it cannot listen.
int serve(const Options& options, const Limits& limits, const PageFolder& page);

}  // namespace server
