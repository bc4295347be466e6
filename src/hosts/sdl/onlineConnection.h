// The desktop's WebSocket connection to korvelan-server: opened and greeted
// before the window opens, then read and written on a thread of its own, so
// the machine never waits on the network. Messages are the protocol's lines.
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
  // with one line in `error`.
  bool open(const hosts::OnlineServer& server, std::string& error);
  // Sends a message; after the connection is closed it is dropped.
  void send(const std::string& message);
  // Waits up to `milliseconds` for the next message: false when none came,
  // with the reason in `error`.
  bool next(std::string& message, int milliseconds, std::string& error);
  // The messages that have come since the last call.
  std::vector<std::string> take();
  // The connection has ended: `reason` says how.
  bool closed(std::string& reason) const;
  // Called on the connection's thread whenever a message has come or the
  // connection has ended, to wake a waiting host.
  std::function<void()> arrived;
  // Closes the connection normally, within a second, and ends its thread.
  void close();

 private:
  struct Link;
  std::unique_ptr<Link> link_;
};

}  // namespace desktop
