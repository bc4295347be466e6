#include "hosts/sdl/onlineConnection.h"

#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>

#include "hosts/shared/files.h"

namespace desktop {

namespace {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace net = boost::asio;
namespace ssl = net::ssl;
using tcp = net::ip::tcp;

constexpr auto OPEN_TIMEOUT = std::chrono::seconds(5);
constexpr auto CLOSE_TIMEOUT = std::chrono::seconds(1);
// The longest message a server sends: a stream line with its word.
constexpr size_t MOST_MESSAGE_BYTES = 4096;
// A --ca-file as large as a system's whole bundle of trusted certificates.
constexpr size_t MOST_CA_FILE_BYTES = 4u << 20;

using PlainSocket = websocket::stream<beast::tcp_stream>;
using SecureSocket = websocket::stream<beast::ssl_stream<beast::tcp_stream>>;

// What the connection's thread tells the program's. Every connection made
// has a number, and only the newest one's news counts: a connection given
// up for a new one may still be heard ending.
struct Shared {
  mutable std::mutex mutex;  // guards what follows
  std::condition_variable changed;
  unsigned attempt = 0;
  bool opened = false;
  bool ended = false;
  bool endedByServer = false;
  std::string reason;
  std::deque<std::string> incoming;
  std::function<void()>* arrived = nullptr;

  void tell(unsigned from, const std::function<void()>& change) {
    {
      std::lock_guard lock(mutex);
      if (from != attempt || ended) return;
      change();
    }
    changed.notify_all();
    if (*arrived) (*arrived)();
  }
  void open(unsigned from) {
    tell(from, [this] { opened = true; });
  }
  void end(unsigned from, const std::string& why, bool byServer = false) {
    tell(from, [&] {
      ended = true;
      endedByServer = byServer;
      reason = why;
    });
  }
  void receive(unsigned from, std::string message) {
    tell(from, [&] { incoming.push_back(std::move(message)); });
  }
};

// The server's name without an IPv6 address's brackets.
std::string bareHost(const std::string& host) {
  return host.front() == '[' ? host.substr(1, host.size() - 2) : host;
}

bool isAddress(const std::string& host) {
  beast::error_code fault;
  net::ip::make_address(host, fault);
  return !fault;
}

// One connection, from looking the server's name up to its close.
class Channel {
 public:
  virtual ~Channel() = default;
  virtual void start() = 0;
  virtual void send(std::string message) = 0;
  // Closes normally once the messages waiting have gone out.
  virtual void shut() = 0;
  // Drops it at once, whatever it was doing.
  virtual void cut() = 0;
};

template <class Socket>
class Session final : public Channel, public std::enable_shared_from_this<Session<Socket>> {
  static constexpr bool secure = std::is_same_v<Socket, SecureSocket>;

 public:
  Session(Shared& shared, unsigned attempt, const hosts::OnlineServer& server,
          net::io_context& io) requires(!secure)
      : shared_(shared), attempt_(attempt), server_(server), resolver_(io), socket_(io) {}
  Session(Shared& shared, unsigned attempt, const hosts::OnlineServer& server, net::io_context& io,
          ssl::context& tls) requires secure : shared_(shared),
                                               attempt_(attempt),
                                               server_(server),
                                               resolver_(io),
                                               socket_(io, tls) {}

  void start() override {
    resolver_.async_resolve(
        bareHost(server_.host), std::to_string(server_.port),
        [self = this->shared_from_this()](beast::error_code fault,
                                          tcp::resolver::results_type found) {
          if (fault) return self->end("the server's name is not known (" + fault.message() + ")");
          beast::get_lowest_layer(self->socket_).expires_after(OPEN_TIMEOUT);
          beast::get_lowest_layer(self->socket_)
              .async_connect(found, [self](beast::error_code fault, const tcp::endpoint&) {
                if (fault)
                  return self->end("the server cannot be reached (" + fault.message() + ")");
                // A line goes out as it is written, not with the next.
                beast::error_code ignored;
                beast::get_lowest_layer(self->socket_)
                    .socket()
                    .set_option(tcp::no_delay(true), ignored);
                if constexpr (secure)
                  self->secureHandshake();
                else
                  self->upgrade();
              });
        });
  }

  void send(std::string message) override {
    if (closing_) return;
    outgoing_.push_back(std::move(message));
    if (outgoing_.size() == 1 && open_) write();
  }

  void shut() override {
    closing_ = true;
    if (open_ && outgoing_.empty()) closeNormally();
  }

  void cut() override {
    beast::error_code ignored;
    resolver_.cancel();
    beast::get_lowest_layer(socket_).socket().close(ignored);
  }

 private:
  void end(const std::string& why, bool byServer = false) {
    open_ = false;
    shared_.end(attempt_, why, byServer);
  }

  // The certificate must be trusted and made out to the name or address
  // the player gave; the name also goes out in the greeting (SNI), for a
  // proxy that serves several.
  void secureHandshake() {
    SSL* tls = socket_.next_layer().native_handle();
    const std::string host = bareHost(server_.host);
    const bool named = isAddress(host)
                           ? X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(tls), host.c_str()) == 1
                           : SSL_set_tlsext_host_name(tls, host.c_str()) == 1 &&
                                 SSL_set1_host(tls, host.c_str()) == 1;
    if (!named) return end("the server's name cannot be checked against its certificate");
    socket_.next_layer().set_verify_mode(ssl::verify_peer);
    socket_.next_layer().async_handshake(
        ssl::stream_base::client, [self = this->shared_from_this()](beast::error_code fault) {
          if (!fault) return self->upgrade();
          const long verified = SSL_get_verify_result(self->socket_.next_layer().native_handle());
          if (verified != X509_V_OK)
            return self->end(std::string("the server's certificate is not trusted (") +
                             X509_verify_cert_error_string(verified) + ")");
          self->end("no TLS session could be opened with the server (" + fault.message() + ")");
        });
  }

  void upgrade() {
    socket_.set_option(
        websocket::stream_base::decorator([server = server_](websocket::request_type& request) {
          request.set(beast::http::field::origin, hosts::originOf(server));
          request.set(beast::http::field::user_agent, "korvelan");
        }));
    socket_.read_message_max(MOST_MESSAGE_BYTES);
    socket_.async_handshake(
        hosts::hostAndPort(server_), server_.sessionPath,
        [self = this->shared_from_this()](beast::error_code fault) {
          if (fault)
            return self->end("the server opens no session there (" + fault.message() + ")");
          // From here on the server's pings keep the connection alive, and
          // the session's own time limits apply.
          beast::get_lowest_layer(self->socket_).expires_never();
          self->socket_.set_option(
              websocket::stream_base::timeout::suggested(beast::role_type::client));
          self->open_ = true;
          self->shared_.open(self->attempt_);
          self->read();
          if (self->closing_ && self->outgoing_.empty()) return self->closeNormally();
          if (!self->outgoing_.empty()) self->write();
        });
  }

  void read() {
    socket_.async_read(buffer_, [self = this->shared_from_this()](beast::error_code fault, size_t) {
      if (fault) return self->lost(fault);
      std::string message = beast::buffers_to_string(self->buffer_.data());
      self->buffer_.consume(self->buffer_.size());
      if (!self->socket_.got_text()) return self->end("the server sent what is not a line", true);
      self->shared_.receive(self->attempt_, std::move(message));
      self->read();
    });
  }

  // A close the server meant (it is done with us, or refuses what we sent)
  // is its last word; anything else is a connection lost on the way.
  void lost(const beast::error_code& fault) {
    if (fault != websocket::error::closed)
      return end("the connection was lost (" + fault.message() + ")");
    const websocket::close_reason& closing = socket_.reason();
    const bool meant = closing.code == websocket::close_code::normal ||
                       closing.code == websocket::close_code::policy_error ||
                       closing.code == websocket::close_code::too_big;
    if (closing.reason.empty()) return end("the server closed the session", meant);
    end("the server closed the session: " + hosts::printable(std::string(closing.reason.c_str())),
        meant);
  }

  void write() {
    socket_.async_write(net::buffer(outgoing_.front()),
                        [self = this->shared_from_this()](beast::error_code fault, size_t) {
                          if (fault) return self->lost(fault);
                          self->outgoing_.pop_front();
                          if (!self->outgoing_.empty()) return self->write();
                          if (self->closing_) self->closeNormally();
                        });
  }

  void closeNormally() {
    socket_.async_close(
        websocket::close_code::normal,
        [self = this->shared_from_this()](beast::error_code) { self->end("closed", true); });
  }

  Shared& shared_;
  const unsigned attempt_;
  const hosts::OnlineServer server_;
  tcp::resolver resolver_;
  Socket socket_;
  beast::flat_buffer buffer_;
  std::deque<std::string> outgoing_;
  bool open_ = false;
  bool closing_ = false;
};

}  // namespace

// Torn down in the reverse order: the thread first, and what a connection
// still waiting in the context refers to last.
struct OnlineConnection::Link {
  Shared shared;
  std::optional<ssl::context> tls;
  net::io_context io;
  // The thread waits between connections for the next.
  net::executor_work_guard<net::io_context::executor_type> busy = net::make_work_guard(io);
  hosts::OnlineServer server;
  net::steady_timer retry{io};
  std::shared_ptr<Channel> channel;  // on the connection's thread only
  std::thread thread;

  // On the connection's thread: a new connection in place of the old.
  void connect(unsigned attempt) {
    if (channel) channel->cut();
    if (tls)
      channel = std::make_shared<Session<SecureSocket>>(shared, attempt, server, io, *tls);
    else
      channel = std::make_shared<Session<PlainSocket>>(shared, attempt, server, io);
    channel->start();
  }
};

OnlineConnection::OnlineConnection() : link_(std::make_unique<Link>()) {
  link_->shared.arrived = &arrived;
}

OnlineConnection::~OnlineConnection() {
  close();
}

bool OnlineConnection::open(const hosts::OnlineServer& server, const std::string& caFile,
                            std::string& error) {
  Link& link = *link_;
  link.server = server;
  if (server.tls) {
    // The system's trusted certificates, and the player's own when given;
    // nothing less than TLS 1.2.
    link.tls.emplace(ssl::context::tls_client);
    beast::error_code fault;
    link.tls->set_default_verify_paths(fault);
    if (fault) {
      error = "the system's trusted certificates cannot be read (" + fault.message() + ")";
      return false;
    }
    if (!caFile.empty()) {
      // Read as every file the player names is: a FIFO or a device cannot
      // hang the program.
      std::string certificates;
      if (!hosts::readWholeFile(caFile, MOST_CA_FILE_BYTES, certificates, error)) return false;
      link.tls->add_certificate_authority(net::buffer(certificates), fault);
      if (fault) {
        error = hosts::printablePath(caFile) + ": no certificates in PEM (" + fault.message() + ")";
        return false;
      }
    }
    SSL_CTX_set_min_proto_version(link.tls->native_handle(), TLS1_2_VERSION);
  }
  link.connect(0);
  link.thread = std::thread([&link] { link.io.run(); });
  std::unique_lock lock(link.shared.mutex);
  link.shared.changed.wait(lock, [&link] { return link.shared.opened || link.shared.ended; });
  if (link.shared.opened) return true;
  error = link.shared.reason;
  return false;
}

void OnlineConnection::reopen(int milliseconds) {
  Link& link = *link_;
  unsigned attempt = 0;
  {
    std::lock_guard lock(link.shared.mutex);
    attempt = ++link.shared.attempt;
    link.shared.opened = false;
    link.shared.ended = false;
    link.shared.endedByServer = false;
  }
  net::post(link.io, [&link, attempt, milliseconds] {
    link.retry.expires_after(std::chrono::milliseconds(milliseconds));
    link.retry.async_wait([&link, attempt](beast::error_code fault) {
      if (!fault) link.connect(attempt);
    });
  });
}

bool OnlineConnection::opened() const {
  std::lock_guard lock(link_->shared.mutex);
  return link_->shared.opened && !link_->shared.ended;
}

void OnlineConnection::send(const std::string& message) {
  Link& link = *link_;
  {
    std::lock_guard lock(link.shared.mutex);
    if (!link.shared.opened || link.shared.ended) return;
  }
  net::post(link.io, [&link, message] {
    if (link.channel) link.channel->send(message);
  });
}

bool OnlineConnection::next(std::string& message, int milliseconds, std::string& error) {
  Shared& shared = link_->shared;
  std::unique_lock lock(shared.mutex);
  shared.changed.wait_for(lock, std::chrono::milliseconds(milliseconds),
                          [&shared] { return !shared.incoming.empty() || shared.ended; });
  if (!shared.incoming.empty()) {
    message = std::move(shared.incoming.front());
    shared.incoming.pop_front();
    return true;
  }
  error = shared.ended ? shared.reason : "the server did not answer";
  return false;
}

std::vector<std::string> OnlineConnection::take() {
  Shared& shared = link_->shared;
  std::lock_guard lock(shared.mutex);
  std::vector<std::string> messages(std::make_move_iterator(shared.incoming.begin()),
                                    std::make_move_iterator(shared.incoming.end()));
  shared.incoming.clear();
  return messages;
}

bool OnlineConnection::closed(std::string& reason) const {
  std::lock_guard lock(link_->shared.mutex);
  if (!link_->shared.ended) return false;
  reason = link_->shared.reason;
  return true;
}

bool OnlineConnection::closedByServer() const {
  std::lock_guard lock(link_->shared.mutex);
  return link_->shared.ended && link_->shared.endedByServer;
}

void OnlineConnection::close() {
  Link& link = *link_;
  if (!link.thread.joinable()) return;
  net::post(link.io, [&link] {
    link.retry.cancel();
    if (link.channel) link.channel->shut();
  });
  // A server that does not answer the close is left after a second.
  {
    std::unique_lock lock(link.shared.mutex);
    link.shared.changed.wait_for(lock, CLOSE_TIMEOUT,
                                 [&link] { return !link.shared.opened || link.shared.ended; });
  }
  link.io.stop();
  link.thread.join();
}

}  // namespace desktop
