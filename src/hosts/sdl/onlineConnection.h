// The desktop's WebSocket connection to korvelan-server, plain or through TLS:
// opened and greeted before the window opens, then read and written on a
// thread of its own, so the machine never waits on the network, and opened
// again after a drop when asked. Messages are the protocol's lines.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "hosts/shared/onlineLink.h"

namespace desktop {

class OnlineConnection {
 public:
  OnlineConnection();
  ~OnlineConnection();
  OnlineConnection(const OnlineConnection&) = delete;
  OnlineConnection& operator=(const OnlineConnection&) = delete;

  // Connects and opens the session endpoint, within a few seconds; false
  // with one line in `error`. Through TLS the server's certificate must
  // verify for its name against the system's trusted certificates, and
  // those of `caFile` when it names one.
  bool open(const hosts::OnlineServer& server, const std::string& caFile, std::string& error);
  // Once the connection has ended: connects to the same server again after
  // `milliseconds`, without waiting for it. `opened` tells when it is
  // there, `closed` when it failed.
  void reopen(int milliseconds);
  bool opened() const;
  // Sends a message; while the connection is closed it is dropped.
  void send(const std::string& message);
  // Waits up to `milliseconds` for the next message: false when none came,
  // with the reason in `error`.
  bool next(std::string& message, int milliseconds, std::string& error);
  // The messages that have come since the last call.
  std::vector<std::string> take();
  // The connection has ended: `reason` says how.
  bool closed(std::string& reason) const;
  // It was the server that ended it, normally or for a fault of ours, so
  // opening it again would not bring the session back.
  bool closedByServer() const;
  // Called on the connection's thread whenever a message has come or the
  // connection has opened or ended, to wake a waiting host.
  std::function<void()> arrived;
  // Closes the connection normally, within a second, and ends its thread.
  void close();

 private:
  struct Link;
  std::unique_ptr<Link> link_;
};

}  // namespace desktop
