#include "hosts/sdl/onlineConnection.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "hosts/shared/files.h"

namespace desktop {

namespace {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace net = boost::asio;
using tcp = net::ip::tcp;

constexpr auto OPEN_TIMEOUT = std::chrono::seconds(5);
// The longest message a server sends: a stream line with its word.
constexpr size_t MOST_MESSAGE_BYTES = 4096;

}  // namespace

struct OnlineConnection::Link {
  net::io_context io;
  tcp::resolver resolver{io};
  websocket::stream<beast::tcp_stream> socket{io};
  beast::flat_buffer buffer;
  std::thread thread;
  std::deque<std::string> outgoing;  // on the connection's thread only
  bool closing = false;              // closes once the last message is out
  net::steady_timer closeTimer{io};

  mutable std::mutex mutex;  // guards what follows
  std::condition_variable changed;
  bool opened = false;
  bool ended = false;
  std::string reason;
  std::deque<std::string> incoming;

  std::function<void()>* arrived = nullptr;

  void end(const std::string& why) {
    {
      std::lock_guard lock(mutex);
      if (ended) return;
      ended = true;
      reason = why;
    }
    changed.notify_all();
    if (*arrived) (*arrived)();
  }

  void read() {
    socket.async_read(buffer, [this](beast::error_code fault, size_t) {
      if (fault) {
        const websocket::close_reason& closing = socket.reason();
        if (fault == websocket::error::closed && !closing.reason.empty())
          return end("the server closed the session: " +
                     hosts::printable(std::string(closing.reason.c_str())));
        return end(fault == websocket::error::closed
                       ? "the server closed the session"
                       : "the connection was lost (" + fault.message() + ")");
      }
      std::string message = beast::buffers_to_string(buffer.data());
      buffer.consume(buffer.size());
      if (!socket.got_text()) return end("the server sent what is not a line");
      {
        std::lock_guard lock(mutex);
        incoming.push_back(std::move(message));
      }
      changed.notify_all();
      if (*arrived) (*arrived)();
      read();
    });
  }

  void write() {
    socket.async_write(net::buffer(outgoing.front()), [this](beast::error_code fault, size_t) {
      if (fault) return end("the connection was lost (" + fault.message() + ")");
      outgoing.pop_front();
      if (!outgoing.empty()) return write();
      if (closing) shut();
    });
  }

  void shut() {
    socket.async_close(websocket::close_code::normal, [this](beast::error_code) {
      end("closed");
      io.stop();
    });
  }
};

OnlineConnection::OnlineConnection() : link_(std::make_unique<Link>()) {
  link_->arrived = &arrived;
}

OnlineConnection::~OnlineConnection() {
  close();
}

bool OnlineConnection::open(const hosts::OnlineServer& server, std::string& error) {
  Link& link = *link_;
  const std::string host =
      server.host.front() == '[' ? server.host.substr(1, server.host.size() - 2) : server.host;
  link.resolver.async_resolve(
      host, std::to_string(server.port),
      [&link, server](beast::error_code fault, tcp::resolver::results_type found) {
        if (fault) return link.end("the server's name is not known (" + fault.message() + ")");
        beast::get_lowest_layer(link.socket).expires_after(OPEN_TIMEOUT);
        beast::get_lowest_layer(link.socket)
            .async_connect(found, [&link, server](beast::error_code fault, const tcp::endpoint&) {
              if (fault) return link.end("the server cannot be reached (" + fault.message() + ")");
              link.socket.set_option(
                  websocket::stream_base::decorator([server](websocket::request_type& request) {
                    request.set(beast::http::field::origin, hosts::originOf(server));
                    request.set(beast::http::field::user_agent, "korvelan");
                  }));
              link.socket.read_message_max(MOST_MESSAGE_BYTES);
              link.socket.async_handshake(
                  hosts::hostAndPort(server), server.sessionPath, [&link](beast::error_code fault) {
                    if (fault)
                      return link.end("the server opens no session there (" + fault.message() +
                                      ")");
                    // From here on the server's pings keep the connection
                    // alive, and the session's own time limits apply.
                    beast::get_lowest_layer(link.socket).expires_never();
                    link.socket.set_option(
                        websocket::stream_base::timeout::suggested(beast::role_type::client));
                    {
                      std::lock_guard lock(link.mutex);
                      link.opened = true;
                    }
                    link.changed.notify_all();
                    link.read();
                  });
            });
      });
  link.thread = std::thread([&link] { link.io.run(); });
  std::unique_lock lock(link.mutex);
  link.changed.wait(lock, [&link] { return link.opened || link.ended; });
  if (link.opened) return true;
  error = link.reason;
  return false;
}

void OnlineConnection::send(const std::string& message) {
  Link& link = *link_;
  net::post(link.io, [&link, message] {
    {
      std::lock_guard lock(link.mutex);
      if (link.ended) return;
    }
    if (link.closing) return;
    link.outgoing.push_back(message);
    if (link.outgoing.size() == 1) link.write();
  });
}

bool OnlineConnection::next(std::string& message, int milliseconds, std::string& error) {
  Link& link = *link_;
  std::unique_lock lock(link.mutex);
  link.changed.wait_for(lock, std::chrono::milliseconds(milliseconds),
                        [&link] { return !link.incoming.empty() || link.ended; });
  if (!link.incoming.empty()) {
    message = std::move(link.incoming.front());
    link.incoming.pop_front();
    return true;
  }
  error = link.ended ? link.reason : "the server did not answer";
  return false;
}

std::vector<std::string> OnlineConnection::take() {
  std::lock_guard lock(link_->mutex);
  std::vector<std::string> messages(std::make_move_iterator(link_->incoming.begin()),
                                    std::make_move_iterator(link_->incoming.end()));
  link_->incoming.clear();
  return messages;
}

bool OnlineConnection::closed(std::string& reason) const {
  std::lock_guard lock(link_->mutex);
  if (!link_->ended) return false;
  reason = link_->reason;
  return true;
}

void OnlineConnection::close() {
  Link& link = *link_;
  if (!link.thread.joinable()) return;
  net::post(link.io, [&link] {
    {
      std::lock_guard lock(link.mutex);
      if (!link.opened || link.ended) return link.io.stop();
    }
    // A server that does not answer the close is left after a second.
    link.closeTimer.expires_after(std::chrono::seconds(1));
    link.closeTimer.async_wait([&link](beast::error_code) { link.io.stop(); });
    link.closing = true;
    if (link.outgoing.empty()) link.shut();
  });
  link.thread.join();
}

}  // namespace desktop
