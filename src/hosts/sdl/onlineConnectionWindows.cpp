// The Windows build is made without Boost: it opens no online session, and
// says so where a connection would be opened.
#include "hosts/sdl/onlineConnection.h"

namespace desktop {

struct OnlineConnection::Link {};

OnlineConnection::OnlineConnection() : link_(std::make_unique<Link>()) {}

OnlineConnection::~OnlineConnection() = default;

bool OnlineConnection::open(const hosts::OnlineServer&, const std::string&, std::string& error) {
  error = "this build for Windows has no online play";
  return false;
}

void OnlineConnection::reopen(int) {}

bool OnlineConnection::opened() const {
  return false;
}

void OnlineConnection::send(const std::string&) {}

bool OnlineConnection::next(std::string&, int, std::string& error) {
  error = "not connected";
  return false;
}

std::vector<std::string> OnlineConnection::take() {
  return {};
}

bool OnlineConnection::closed(std::string& reason) const {
  reason = "not connected";
  return true;
}

bool OnlineConnection::closedByServer() const {
  return true;
}

void OnlineConnection::close() {}

}  // namespace desktop
