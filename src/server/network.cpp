#include "server/network.h"

#include <sys/resource.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <iostream>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "server/capabilities.h"
#include "version.h"

namespace server {

namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace net = boost::asio;
using tcp = net::ip::tcp;

// A connection whose unsent messages pass this has stopped reading: more
// than a whole stream waiting.
constexpr size_t MOST_QUEUED_BYTES = 16 << 20;
// A queue that has drained keeps room for so many messages, and no more.
constexpr size_t SMALL_QUEUE = 16;
// A request's header and body, or the wait for the next: a client that takes
// longer is holding a connection, not using it.
constexpr auto HTTP_TIMEOUT = std::chrono::seconds(10);
// WebSocket pings from a peer, answered by Beast without the rooms seeing
// them: a second's worth of messages, as for everything else.
constexpr int PINGS_PER_SECOND = 50;

// The answer to a connection over a limit, sent as it is closed.
constexpr std::string_view BUSY_RESPONSE =
    "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain\r\nContent-Length: 33\r\n"
    "Connection: close\r\n\r\nToo many connections; try later.\n";

// What the connections of one client are counted under: an IPv4 address, or
// the /64 network an IPv6 host holds a whole of.
std::string addressKey(const net::ip::address& address) {
  if (address.is_v4()) return address.to_string();
  const net::ip::address_v6 v6 = address.to_v6();
  if (v6.is_v4_mapped()) return net::ip::make_address_v4(net::ip::v4_mapped, v6).to_string();
  net::ip::address_v6::bytes_type bytes = v6.to_bytes();
  std::fill(bytes.begin() + 8, bytes.end(), 0);
  return net::ip::address_v6(bytes).to_string() + "/64";
}

// The session endpoint, /session, or /session?room=ID with the room id a
// balancer routes by. False for any other target.
bool sessionTarget(std::string_view target, std::string& roomId) {
  roomId.clear();
  if (target == "/session") return true;
  constexpr std::string_view prefix = "/session?room=";
  if (!target.starts_with(prefix)) return false;
  roomId = target.substr(prefix.size());
  return looksLikeCapability(roomId);
}

int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The connections held, in all and under each address.
struct ConnectionCount {
  size_t total = 0;
  size_t perAddressLimit = 64;
  std::unordered_map<std::string, size_t> perAddress;

  // False if `address` holds all it may ("": not known yet, never refused).
  bool takeAddress(const std::string& address) {
    if (address.empty()) return true;
    size_t& held = perAddress[address];
    if (held >= perAddressLimit) return false;
    ++held;
    return true;
  }
  void releaseAddress(const std::string& address) {
    const auto found = perAddress.find(address);
    if (found != perAddress.end() && --found->second == 0) perAddress.erase(found);
  }
};

// One open connection in the server's count, for as long as it lives, under
// an address already taken for it; the count outlives the server, which may
// go before the last connection does.
class CountedConnection {
 public:
  CountedConnection(std::shared_ptr<ConnectionCount> count, std::string address)
      : count_(std::move(count)), address_(std::move(address)) {
    ++count_->total;
  }
  ~CountedConnection() {
    --count_->total;
    count_->releaseAddress(address_);
  }
  CountedConnection(const CountedConnection&) = delete;
  CountedConnection& operator=(const CountedConnection&) = delete;

  // Counted under `address` from now on; false, and under none, if that
  // address holds all it may.
  bool moveTo(std::string address) {
    count_->releaseAddress(address_);
    address_.clear();
    if (!count_->takeAddress(address)) return false;
    address_ = std::move(address);
    return true;
  }
  const std::string& address() const { return address_; }

 private:
  std::shared_ptr<ConnectionCount> count_;
  std::string address_;
};

class Server;

class SessionSocket : public std::enable_shared_from_this<SessionSocket> {
 public:
  SessionSocket(tcp::socket socket, Server& server, std::unique_ptr<CountedConnection> counted)
      : socket_(std::move(socket)), server_(server), counted_(std::move(counted)) {}
  void start(http::request<http::string_body> request, std::string roomId);
  void send(Message message);
  void close(CloseCode code, std::string reason);

 private:
  void read();
  void writeNext();
  void gone();

  websocket::stream<beast::tcp_stream> socket_;
  Server& server_;
  std::unique_ptr<CountedConnection> counted_;
  ConnectionId id_ = 0;
  int pings_ = 0;  // in the second from pingsSinceMs_
  int64_t pingsSinceMs_ = 0;
  beast::flat_buffer buffer_;
  // Waiting to be written, from queue_[next_] on. Each message is shared with
  // the room and the other participants; one is let go once it is written, and
  // a drained queue keeps little, as most connections' queues are most of the time.
  std::vector<Message> queue_;
  size_t next_ = 0;
  size_t queuedBytes_ = 0;
  bool writing_ = false;
  bool closing_ = false;
  bool gone_ = false;
  websocket::close_reason reason_;
};

class Server : public Transport {
 public:
  Server(net::io_context& io, const Options& options, const Limits& limits, const PageFolder& page)
      : io_(io),
        acceptor_(io),
        timer_(io),
        signals_(io, SIGINT, SIGTERM),
        page_(page),
        limits_(limits),
        rooms_(limits, *this, std::cerr) {
    for (const std::string& origin : options.origins) origins_.push_back(origin);
    for (const std::string& proxy : options.proxies)
      proxies_.push_back(net::ip::make_address(proxy));
    connections_->perAddressLimit = options.maxPerAddress;
    peerTimeout_ = std::chrono::seconds(options.peerTimeoutSeconds);
  }

  bool listen(const Options& options) {
    boost::system::error_code error;
    const tcp::endpoint endpoint(net::ip::make_address(options.address, error), options.port);
    if (!error) acceptor_.open(endpoint.protocol(), error);
    if (!error) acceptor_.set_option(net::socket_base::reuse_address(true), error);
    if (!error) acceptor_.bind(endpoint, error);
    if (!error) acceptor_.listen(net::socket_base::max_listen_connections, error);
    if (error) {
      std::cerr << "korvelan-server: cannot listen on " << options.address << ":" << options.port
                << ": " << error.message() << "\n";
      return false;
    }
    const tcp::endpoint bound = acceptor_.local_endpoint();
    const std::string host = bound.address().is_v6() ? "[" + bound.address().to_string() + "]"
                                                     : bound.address().to_string();
    std::cerr << "korvelan-server " KORVELAN_VERSION ": serving " << page_.root() << " at http://"
              << host << ":" << bound.port() << "/" << std::endl;
    accept();
    tick();
    signals_.async_wait([this](const boost::system::error_code&, int) {
      std::cerr << "korvelan-server: stopping" << std::endl;
      io_.stop();
    });
    return true;
  }

  void send(ConnectionId connection, Message message) override {
    if (auto socket = find(connection)) socket->send(std::move(message));
  }
  void close(ConnectionId connection, CloseCode code, std::string reason) override {
    if (auto socket = find(connection)) socket->close(code, std::move(reason));
  }

  Rooms& rooms() { return rooms_; }
  const Limits& limits() const { return limits_; }
  std::chrono::seconds peerTimeout() const { return peerTimeout_; }
  const PageFolder& page() const { return page_; }
  ConnectionId adopt(const std::shared_ptr<SessionSocket>& socket) {
    const ConnectionId id = nextId_++;
    sockets_[id] = socket;
    return id;
  }
  void forget(ConnectionId id) { sockets_.erase(id); }
  void setConnectionLimit(size_t limit) { connectionLimit_ = limit; }

  bool isProxy(const net::ip::address& peer) const {
    return std::find(proxies_.begin(), proxies_.end(), peer) != proxies_.end();
  }
  // A proxy's client: the last address of the last X-Forwarded-For, the one
  // the proxy itself wrote (those before it are the client's word); the
  // proxy's own address if it wrote none that reads.
  std::string clientOf(const net::ip::address& proxy,
                       const http::request<http::string_body>& request) const {
    std::string_view forwarded;
    const auto [first, last] = request.equal_range("X-Forwarded-For");
    for (auto field = first; field != last; ++field) forwarded = field->value();
    const size_t comma = forwarded.rfind(',');
    if (comma != std::string_view::npos) forwarded.remove_prefix(comma + 1);
    while (!forwarded.empty() && forwarded.front() == ' ') forwarded.remove_prefix(1);
    while (!forwarded.empty() && forwarded.back() == ' ') forwarded.remove_suffix(1);
    boost::system::error_code error;
    const net::ip::address client = net::ip::make_address(forwarded, error);
    return addressKey(error ? proxy : client);
  }

  // The origins that may open a session: those given, or the page's own.
  bool originAllowed(const http::request<http::string_body>& request) const {
    std::string origin;
    if (!normalOrigin(std::string(request[http::field::origin]), origin)) return false;
    if (!origins_.empty())
      return std::find(origins_.begin(), origins_.end(), origin) != origins_.end();
    std::string own;
    const std::string host(request[http::field::host]);
    return normalOrigin("http://" + host, own) &&
           (origin == own || (normalOrigin("https://" + host, own) && origin == own));
  }

 private:
  void accept();
  void tick() {
    timer_.expires_after(std::chrono::seconds(1));
    timer_.async_wait([this](const boost::system::error_code& error) {
      if (error) return;
      rooms_.expire(nowMs());
      tick();
    });
  }
  std::shared_ptr<SessionSocket> find(ConnectionId id) {
    const auto found = sockets_.find(id);
    return found == sockets_.end() ? nullptr : found->second.lock();
  }

  net::io_context& io_;
  tcp::acceptor acceptor_;
  net::steady_timer timer_;
  net::signal_set signals_;
  const PageFolder& page_;
  Limits limits_;
  Rooms rooms_;
  std::vector<std::string> origins_;
  std::unordered_map<ConnectionId, std::weak_ptr<SessionSocket>> sockets_;
  ConnectionId nextId_ = 1;
  std::shared_ptr<ConnectionCount> connections_ = std::make_shared<ConnectionCount>();
  size_t connectionLimit_ = 1024;
  std::chrono::seconds peerTimeout_{60};
  std::vector<net::ip::address> proxies_;
};

void SessionSocket::start(http::request<http::string_body> request, std::string roomId) {
  beast::get_lowest_layer(socket_).expires_never();
  // Watchers send nothing for long stretches: the server pings them, and a
  // peer that answers nothing for a while (a minute unless told) is gone.
  websocket::stream_base::timeout timeouts{};
  timeouts.handshake_timeout = std::chrono::seconds(30);
  timeouts.idle_timeout = server_.peerTimeout();
  timeouts.keep_alive_pings = true;
  socket_.set_option(timeouts);
  socket_.set_option(websocket::stream_base::decorator([](websocket::response_type& response) {
    response.set(http::field::server, "korvelan-server/" KORVELAN_VERSION);
  }));
  socket_.read_message_max(
      std::max(server_.limits().messageBytes, server_.limits().lineMessageBytes));
  socket_.text(true);
  socket_.control_callback([this](websocket::frame_type kind, beast::string_view) {
    if (kind != websocket::frame_type::ping) return;
    const int64_t now = nowMs();
    if (now - pingsSinceMs_ >= 1000) {
      pingsSinceMs_ = now;
      pings_ = 0;
    }
    if (++pings_ == PINGS_PER_SECOND + 1) {
      // Called within a read: the rooms and the close hear of it after.
      net::post(socket_.get_executor(), [self = shared_from_this()] {
        self->server_.rooms().closed(self->id_, nowMs());
        self->close(CloseCode::Policy, "too many pings");
      });
    }
  });
  id_ = server_.adopt(shared_from_this());
  socket_.async_accept(
      request, [self = shared_from_this(), roomId = std::move(roomId)](beast::error_code error) {
        if (error) return self->gone();
        self->server_.rooms().opened(self->id_, nowMs(), self->counted_->address(), roomId);
        self->read();
      });
}

void SessionSocket::read() {
  socket_.async_read(buffer_, [self = shared_from_this()](beast::error_code error, size_t) {
    if (error) return self->gone();
    std::string message = beast::buffers_to_string(self->buffer_.data());
    self->buffer_.consume(self->buffer_.size());
    if (!self->socket_.got_text()) {
      self->server_.rooms().closed(self->id_, nowMs());
      self->close(CloseCode::Policy, "text messages only");
    } else if (!self->closing_) {
      self->server_.rooms().received(self->id_, message, nowMs());
    }
    self->read();
  });
}

void SessionSocket::send(Message message) {
  if (closing_ || gone_) return;
  if (queuedBytes_ + message.size() > MOST_QUEUED_BYTES) {
    // The rooms hear of it later: this is called from within them.
    net::post(socket_.get_executor(),
              [self = shared_from_this()] { self->server_.rooms().closed(self->id_, nowMs()); });
    // What is being written stays until its write is done.
    queue_.resize(next_ + (writing_ && next_ < queue_.size() ? 1 : 0));
    return close(CloseCode::Policy, "not reading");
  }
  queuedBytes_ += message.size();
  queue_.push_back(std::move(message));
  if (!writing_) writeNext();
}

void SessionSocket::close(CloseCode code, std::string reason) {
  if (closing_ || gone_) return;
  closing_ = true;
  // A close frame's reason holds 123 bytes at most.
  if (reason.size() > 120) reason.resize(120);
  reason_ = websocket::close_reason(static_cast<websocket::close_code>(code), reason);
  if (!writing_) writeNext();
}

void SessionSocket::writeNext() {
  if (gone_) return;
  writing_ = true;
  if (next_ == queue_.size()) {
    next_ = 0;
    queue_.clear();
    if (queue_.capacity() > SMALL_QUEUE) queue_ = {};
    if (!closing_) {
      writing_ = false;
      return;
    }
    socket_.async_close(reason_,
                        [self = shared_from_this()](beast::error_code) { self->writing_ = false; });
    return;
  }
  // A queue that never drains (a reader always a little behind) drops the
  // places of what it has written once they are as many as the rest.
  if (next_ > SMALL_QUEUE && next_ * 2 > queue_.size()) {
    queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(next_));
    next_ = 0;
  }
  // The text stays where it is however the queue grows meanwhile.
  const Message& first = queue_[next_];
  socket_.async_write(net::buffer(first.data(), first.size()),
                      [self = shared_from_this()](beast::error_code error, size_t) {
                        self->writing_ = false;
                        if (error) return self->gone();
                        Message written = std::move(self->queue_[self->next_++]);
                        self->queuedBytes_ -= std::min(self->queuedBytes_, written.size());
                        self->writeNext();
                      });
}

void SessionSocket::gone() {
  if (gone_) return;
  gone_ = true;
  server_.rooms().closed(id_, nowMs());
  server_.forget(id_);
}

// One HTTP connection: files, or the upgrade to a session.
class HttpConnection : public std::enable_shared_from_this<HttpConnection> {
 public:
  HttpConnection(tcp::socket socket, Server& server, net::ip::address peer,
                 std::unique_ptr<CountedConnection> counted)
      : stream_(std::move(socket)), server_(server), peer_(peer), counted_(std::move(counted)) {}
  void read() {
    parser_.emplace();
    parser_->header_limit(8 * 1024);
    parser_->body_limit(4 * 1024);
    stream_.expires_after(HTTP_TIMEOUT);
    http::async_read(stream_, buffer_, *parser_,
                     [self = shared_from_this()](beast::error_code error, size_t) {
                       if (error) return self->shut();
                       self->handle(self->parser_->release());
                     });
  }

 private:
  void handle(http::request<http::string_body> request) {
    if (server_.isProxy(peer_)) {
      // Each request a proxy passes on may be another client's.
      if (!counted_->moveTo(server_.clientOf(peer_, request))) {
        request.keep_alive(false);
        return respond(request, http::status::service_unavailable,
                       "Too many connections; try later.\n");
      }
    }
    if (websocket::is_upgrade(request)) {
      std::string roomId;
      if (!sessionTarget(request.target(), roomId))
        return respond(request, http::status::not_found, {});
      if (!server_.originAllowed(request))
        return respond(request, http::status::forbidden, "This origin may not open a session.\n");
      std::make_shared<SessionSocket>(stream_.release_socket(), server_, std::move(counted_))
          ->start(std::move(request), std::move(roomId));
      return;
    }
    if (request.method() != http::verb::get && request.method() != http::verb::head)
      return respond(request, http::status::method_not_allowed, "GET or HEAD only.\n");
    PageFile file = server_.page().get(request.target());
    if (file.status != 200)
      return respond(request, static_cast<http::status>(file.status),
                     file.status == 404 ? "Not found.\n" : "Bad request.\n");
    http::response<http::string_body> response(http::status::ok, request.version());
    response.set(http::field::content_type, file.contentType);
    response.body() = std::move(file.body);
    finish(request, std::move(response));
  }

  void respond(const http::request<http::string_body>& request, http::status status,
               std::string text) {
    http::response<http::string_body> response(status, request.version());
    response.set(http::field::content_type, "text/plain; charset=utf-8");
    response.body() = std::move(text);
    finish(request, std::move(response));
  }

  void finish(const http::request<http::string_body>& request,
              http::response<http::string_body> response) {
    response.set(http::field::server, "korvelan-server/" KORVELAN_VERSION);
    response.set("X-Content-Type-Options", "nosniff");
    // The page's service worker keeps its own copies; ask for a fresh look each time.
    response.set(http::field::cache_control, "no-cache");
    response.keep_alive(request.keep_alive());
    response.prepare_payload();
    // HEAD: the length the body would have, and no body.
    if (request.method() == http::verb::head) response.body().clear();
    auto held = std::make_shared<http::response<http::string_body>>(std::move(response));
    http::async_write(stream_, *held,
                      [self = shared_from_this(), held](beast::error_code error, size_t) {
                        if (error || !held->keep_alive()) return self->shut();
                        self->read();
                      });
  }

  void shut() {
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
  }

  beast::tcp_stream stream_;
  Server& server_;
  net::ip::address peer_;
  std::unique_ptr<CountedConnection> counted_;  // a proxy's connection: per request
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
};

void Server::accept() {
  acceptor_.async_accept([this](beast::error_code error, tcp::socket socket) {
    if (error) {
      // Out of descriptors, most likely: try again in a moment.
      auto retry = std::make_shared<net::steady_timer>(io_, std::chrono::milliseconds(100));
      retry->async_wait([this, retry](const boost::system::error_code&) { accept(); });
      return;
    }
    beast::error_code ignored;
    const tcp::endpoint peer = socket.remote_endpoint(ignored);
    // A proxy's connections count under the clients they carry, once known.
    const std::string address =
        ignored || isProxy(peer.address()) ? "" : addressKey(peer.address());
    if (ignored || connections_->total >= connectionLimit_ || !connections_->takeAddress(address)) {
      // A fresh socket's send buffer takes the short answer without waiting.
      socket.non_blocking(true, ignored);
      socket.write_some(net::buffer(BUSY_RESPONSE), ignored);
      socket.close(ignored);
    } else {
      // Small messages, often several at once: each goes out as it is written.
      socket.set_option(tcp::no_delay(true), ignored);
      std::make_shared<HttpConnection>(std::move(socket), *this, peer.address(),
                                       std::make_unique<CountedConnection>(connections_, address))
          ->read();
    }
    accept();
  });
}

}  // namespace

int serve(const Options& options, const Limits& limits, const PageFolder& page) {
  // Every participant is a descriptor: take all the system allows.
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }
  net::io_context io(1);
  Server server(io, options, limits, page);
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur > 128)
    server.setConnectionLimit(static_cast<size_t>(files.rlim_cur) - 64);
  if (!server.listen(options)) return 1;
  io.run();
  return 0;
}

}  // namespace server
