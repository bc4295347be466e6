// korvelan-server over real sockets: the page's files, the origin check, a
// room played through, and a hostile client cut off while the room goes on.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace net = boost::asio;
namespace fs = std::filesystem;
using tcp = net::ip::tcp;

// The server, started once for all the tests with its standard error in a file.
struct Server {
  pid_t pid = -1;
  fs::path base;
  fs::path log;
  // Stays 0 until start() has read the real port from the log, which is how its waiting loop knows
  // when to end.
  int port = 0;
  std::string origin;
  std::string maxRooms = "64";

  void start() {
    std::string pattern = (fs::temp_directory_path() / "serverTest.XXXXXX").string();
    // mkdtemp writes the unique name over the X's in place, so pattern is the real directory from
    // here on.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    base = pattern;
    fs::create_directories(base / "page");
    std::ofstream(base / "page" / "index.html") << "<!doctype html><title>KORVELAN</title>";
    std::ofstream(base / "page" / "korvelan.wasm") << "wasm";
    std::ofstream(base / "secret.txt") << "secret";
    // A link inside the page directory to a file outside it, so that the page test can ask for
    // /secret.txt without any dots in the path.
    fs::create_symlink(base / "secret.txt", base / "page" / "secret.txt");
    log = base / "server.log";
    pid = fork();
    if (pid == 0) {
      const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(out, 2);
      const std::string page = (base / "page").string();
      // Port 0 lets the system pick a free one, so a second Server can run beside the shared one.
      // The port picked is then known only from the log.
      execl(KORVELAN_SERVER_PROGRAM, KORVELAN_SERVER_PROGRAM, "--listen", "127.0.0.1:0", "--page",
            page.c_str(), "--max-rooms", maxRooms.c_str(), nullptr);
      // Reached only when execl fails. _exit leaves the forked copy of the test program without
      // running its exit handlers or flushing its copied buffers.
      _exit(127);
    }
    // The server says where it listens on its first line.
    for (int tries = 0; tries < 100 && port == 0; ++tries) {
      // 100 tries of 50 ms give the server about five seconds to write its first line.
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      std::ifstream in(log);
      std::string line;
      std::getline(in, line);
      const size_t at = line.find("http://127.0.0.1:");
      if (at != std::string::npos) port = std::atoi(line.c_str() + at + 17);
    }
    ASSERT_NE(port, 0) << "the server did not start";
    origin = "http://127.0.0.1:" + std::to_string(port);
  }
  void stop() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      int status = 0;
      waitpid(pid, &status, 0);
      // A server killed by the signal itself fails here: it has to handle SIGTERM and exit with
      // status 0. waitpid has to come first, as it fills in the status.
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    fs::remove_all(base);
  }
  std::string logText() const {
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

Server server;

class Environment : public testing::Environment {
  void SetUp() override { server.start(); }
  void TearDown() override { server.stop(); }
};
// Registered while globals are initialised, so SetUp runs before the first test and TearDown after
// the last. GoogleTest owns the object and deletes it.
const auto* const environment = testing::AddGlobalTestEnvironment(new Environment);

// Every socket gives up after five seconds, so no test can hang.
void boundedTime(tcp::socket& socket) {
  timeval limit{5, 0};
  setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  setsockopt(socket.native_handle(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

// One connection for each request. The target is sent exactly as given, so "/../secret.txt" and
// "/%2e%2e/secret.txt" reach the server without being tidied up by a client first. The 11 stands
// for HTTP/1.1.
http::response<http::string_body> get(const std::string& target) {
  net::io_context io;
  tcp::socket socket(io);
  socket.connect({net::ip::make_address("127.0.0.1"), static_cast<uint16_t>(server.port)});
  boundedTime(socket);
  http::request<http::empty_body> request(http::verb::get, target, 11);
  request.set(http::field::host, "127.0.0.1");
  http::write(socket, request);
  beast::flat_buffer buffer;
  http::response<http::string_body> response;
  http::read(socket, buffer, response);
  return response;
}

// One participant: a WebSocket on /session.
class Client {
 public:
  // Connects and completes the WebSocket handshake, or throws beast::system_error. The default
  // arguments are evaluated at each call, so server.origin is read after start() has filled it in.
  explicit Client(const std::string& origin = server.origin, const Server& to = server)
      : socket_(io_) {
    tcp::socket& raw = socket_.next_layer();
    raw.connect({net::ip::make_address("127.0.0.1"), static_cast<uint16_t>(to.port)});
    boundedTime(raw);
    // Has to be set before the handshake, since it edits the upgrade request. An empty origin
    // leaves the header out altogether, which is a case of its own in the origin test.
    socket_.set_option(websocket::stream_base::decorator([origin](websocket::request_type& r) {
      if (!origin.empty()) r.set(http::field::origin, origin);
    }));
    socket_.handshake("127.0.0.1:" + std::to_string(to.port), "/session");
  }
  void say(const std::string& message) { socket_.write(net::buffer(message)); }
  // The next message, or nothing once the server has closed the connection.
  std::optional<std::string> next() {
    beast::flat_buffer buffer;
    beast::error_code error;
    socket_.read(buffer, error);
    lastError_ = error;
    if (error) return std::nullopt;
    return beast::buffers_to_string(buffer.data());
  }
  // For a message that must come. A failed read is recorded as a test failure and gives "", so the
  // caller's comparison fails too instead of reading an empty optional.
  std::string expectNext() {
    auto message = next();
    EXPECT_TRUE(message.has_value());
    return message.value_or("");
  }
  // Reads until the server closes; the close frame's code and reason.
  websocket::close_reason closedWith() {
    // Messages still queued before the close frame are read and dropped; the count keeps a server
    // that goes on sending from holding the loop for good. With no close frame received, the
    // reason's code stays 0.
    for (int i = 0; i < 10000 && next(); ++i) {
    }
    return socket_.reason();
  }
  websocket::stream<tcp::socket>& socket() { return socket_; }
  // Whether the last read ended because the socket's time ran out.
  bool timedOut() const {
    return lastError_ == net::error::would_block || lastError_ == net::error::timed_out;
  }

 private:
  // Declared before socket_, which is built on it and must be destroyed before it.
  net::io_context io_;
  websocket::stream<tcp::socket> socket_;
  beast::error_code lastError_;
};

// Splits at white space. An empty message gives an empty vector, which is why the tests assert the
// size before they index.
std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string word; in >> word;) out.push_back(word);
  return out;
}

TEST(Server, ServesThePageAndNothingOutsideIt) {
  const auto index = get("/");
  EXPECT_EQ(index.result_int(), 200);
  EXPECT_EQ(index[http::field::content_type], "text/html; charset=utf-8");
  EXPECT_NE(index.body().find("KORVELAN"), std::string::npos);
  EXPECT_EQ(get("/korvelan.wasm")[http::field::content_type], "application/wasm");
  // In order: climbing out with dots, the link planted by start(), the same climb percent-encoded,
  // and the session path asked for without an upgrade.
  for (const char* outside : {"/../secret.txt", "/secret.txt", "/%2e%2e/secret.txt", "/session"})
    EXPECT_EQ(get(outside).result_int(), 404) << outside;
}

TEST(Server, OpensSessionsOnlyForItsOwnOrigin) {
  // A foreign site, the "null" a browser sends for an opaque origin, and no Origin header at all.
  for (const std::string origin : {"http://evil.example", "null", ""}) {
    try {
      Client client(origin);
      ADD_FAILURE() << "a session opened for origin '" << origin << "'";
    } catch (const beast::system_error& error) {
      EXPECT_EQ(error.code(), websocket::error::upgrade_declined) << origin;
    }
  }
}

TEST(Server, RelaysARoomAndCutsOffAHostileClientWhileTheRoomGoesOn) {
  Client host;
  host.say("host");
  const auto room = words(host.expectNext());
  // The words after the first are used below as the player link (1), the watch link (2) and the
  // host token (3).
  ASSERT_EQ(room.size(), 4u);
  EXPECT_EQ(host.expectNext(), "at 0");
  Client guest;
  guest.say("join " + room[1] + " 0");
  const auto seat = words(guest.expectNext());
  ASSERT_EQ(seat.size(), 3u);
  EXPECT_EQ(seat[1], "black");
  EXPECT_EQ(guest.expectNext(), "at 0");
  EXPECT_EQ(host.expectNext(), "guest in");

  // The times matter later: after @5000 the host's line at @4000 goes back in time and is refused,
  // while @6000 is taken.
  const std::vector<std::string> first = {"time-of-day @100", "retrace on", "mouse on",
                                          "@5000 key e"};
  for (const std::string& line : first) host.say("line " + line);
  for (const std::string& line : first) EXPECT_EQ(guest.expectNext(), "line " + line);
  guest.say("key Enter");
  EXPECT_EQ(host.expectNext(), "input key Enter");

  // Hostile clients on the watch link: too large, malformed, binary, a flood.
  Client large;
  large.say("watch " + room[2] + " 0");
  EXPECT_EQ(large.expectNext(), "seat watcher");
  large.say(std::string(600, 'x'));
  EXPECT_EQ(large.closedWith().code, 1009);
  Client huge;
  huge.say("watch " + room[2] + " 0");
  beast::error_code error;
  // The server may close before the whole of it is written.
  huge.socket().write(net::buffer(std::string(100000, 'x')), error);
  // The connection is cut; its close frame may be lost to the reset of the
  // unread rest.
  const auto cut = huge.closedWith().code;
  // Code 0 alone would also fit a read that ran out of time, so it counts as a cut only when
  // timedOut() is false.
  EXPECT_TRUE(cut == 1009 || (cut == 0 && !huge.timedOut())) << cut;
  Client malformed;
  malformed.say("watch " + room[2] + " 0");
  malformed.say("@100 key a");
  EXPECT_EQ(malformed.closedWith().code, 1008);
  Client binary;
  binary.say("watch " + room[2] + " 0");
  // The text itself is an ordinary ping; here it goes out in a binary frame, and that is what has
  // to be refused.
  binary.socket().binary(true);
  binary.say("ping 1");
  EXPECT_EQ(binary.closedWith().code, 1008);
  Client flood;
  flood.say("watch " + room[2] + " 0");
  // Still holds the result of the huge write. Left uncleared, an error there would end the loop
  // below before its first message.
  error = {};
  for (int i = 0; i < 500 && !error; ++i)
    flood.socket().write(net::buffer(std::string_view("ping 1")), error);
  const auto flooded = flood.closedWith();
  EXPECT_EQ(flooded.code, 1008);
  EXPECT_EQ(flooded.reason, "too many messages");
  // A host line the recording reader refuses cuts the host off; it comes back.
  host.say("line @4000 key a");
  EXPECT_EQ(host.closedWith().code, 1008);
  EXPECT_EQ(guest.expectNext(), "host away");
  Client back;
  back.say("host " + room[3]);
  EXPECT_EQ(words(back.expectNext()).size(), 4u);
  // Four lines were taken before the cut, so the returning host is told 4: the refused line is not
  // counted.
  EXPECT_EQ(back.expectNext(), "at 4");
  EXPECT_EQ(back.expectNext(), "guest in");
  EXPECT_EQ(guest.expectNext(), "host back");

  // The room went on: a late watcher replays it from the start and follows.
  Client late;
  late.say("watch " + room[2] + " 0");
  EXPECT_EQ(late.expectNext(), "seat watcher");
  EXPECT_EQ(late.expectNext(), "at 0");
  for (const std::string& line : first) EXPECT_EQ(late.expectNext(), "line " + line);
  back.say("line @6000 key Enter");
  EXPECT_EQ(guest.expectNext(), "line @6000 key Enter");
  EXPECT_EQ(late.expectNext(), "line @6000 key Enter");
  back.say("ping rtt-1");
  EXPECT_EQ(back.expectNext(), "pong rtt-1");

  const std::string log = server.logText();
  // Every link and token handed out above must be missing from the log, though the reason for a
  // cut must be in it.
  for (const std::string& secret : {room[1], room[2], room[3], seat[2]})
    EXPECT_EQ(log.find(secret), std::string::npos) << log;
  EXPECT_NE(log.find("connection closed: too many messages"), std::string::npos) << log;
}

TEST(Server, RefusesARoomBeyondItsLimit) {
  Server other;
  // Set before start(), which passes it on the command line.
  other.maxRooms = "2";
  other.start();
  {
    Client first(other.origin, other), second(other.origin, other), third(other.origin, other);
    first.say("host");
    second.say("host");
    // Both replies are awaited before the third client asks, so the two rooms surely exist and the
    // third request is the one over the limit.
    EXPECT_EQ(words(first.expectNext()).size(), 4u);
    EXPECT_EQ(words(second.expectNext()).size(), 4u);
    third.say("host");
    EXPECT_EQ(third.closedWith().code, 1013);
  }
  other.stop();
}

// A scenario of the game as a recording would stream it: its key lines at
// their times, each `state` as a `check` of the state it wrote, and an end;
// what only a script does (dumps, comments) left out.
std::vector<std::string> scenarioAsStream(const std::string& name) {
  std::ifstream script(std::string(KORVELAN_SCENARIOS) + "/" + name + ".script");
  std::ifstream states(std::string(KORVELAN_SCENARIOS) + "/" + name + "/state.jsonl");
  std::vector<std::string> lines;
  double lastMs = 0;
  char time[32];
  for (std::string line; std::getline(script, line);) {
    if (line.empty() || line[0] == '#') continue;
    const size_t blank = line.find(' ');
    const std::string when = line.substr(0, blank);
    const std::string action = line.substr(blank + 1);
    // A "+" time counts from the line before, so "+250" after 1000 gives 1250; others are
    // absolute. Lines left out of the stream still move lastMs, because later offsets count from
    // them.
    lastMs = when[0] == '+' ? lastMs + std::stod(when.substr(1)) : std::stod(when);
    std::snprintf(time, sizeof time, "%.3f ", lastMs);
    if (action == "state") {
      std::string state;
      // The states file is read in step with the script: the nth `state` action takes its nth
      // line.
      std::getline(states, state);
      lines.push_back(time + ("check " + state));
    } else if (action.starts_with("key ") || action.starts_with("mouse ")) {
      lines.push_back(time + action);
    }
  }
  lines.push_back(std::string(time) + "end");
  return lines;
}

TEST(Server, AStreamRelayedReplaysHeadlessToEveryCheck) {
  const std::vector<std::string> stream = scenarioAsStream("gameCommandsVga");
  // Guards against a scenario that could not be opened, which would leave little but the end line
  // and prove nothing.
  ASSERT_GT(stream.size(), 20u);
  Client host;
  host.say("host");
  const auto room = words(host.expectNext());
  ASSERT_EQ(room.size(), 4u);
  for (const std::string& line : stream) host.say("line " + line);
  // The pong comes after the server has dealt with the lines sent before the ping, so the watcher
  // below joins a complete recording. The loop also drops the host's "at 0".
  host.say("ping all-taken");
  while (host.expectNext() != "pong all-taken") {
  }
  // A watcher joining at the end holds the whole recording.
  Client watcher;
  watcher.say("watch " + room[2] + " 0");
  EXPECT_EQ(watcher.expectNext(), "seat watcher");
  EXPECT_EQ(watcher.expectNext(), "at 0");
  const fs::path recording = server.base / "relayed.script";
  std::ofstream out(recording);
  for (size_t i = 0; i < stream.size(); ++i) {
    const std::string message = watcher.expectNext();
    ASSERT_TRUE(message.starts_with("line ")) << message;
    // Drops the five characters of "line ", leaving the recording's own line.
    out << message.substr(5) << "\n";
  }
  // Flushes the file before another program reads it.
  out.close();
  const std::string command = std::string(KORVELAN_HEADLESS_PROGRAM) + " --out " +
                              (server.base / "out").string() + " " + recording.string();
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

// Runs the server with `arguments` to its end; its exit status and standard error.
std::pair<int, std::string> runServer(const std::vector<std::string>& arguments) {
  const fs::path errors = server.base / "errors.txt";
  const pid_t pid = fork();
  if (pid == 0) {
    const int out = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(out, 2);
    // execv wants pointers to non-const char. They point into `arguments`, which outlives the
    // call, and the list must end with a null pointer.
    std::vector<char*> argv = {const_cast<char*>(KORVELAN_SERVER_PROGRAM)};
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(KORVELAN_SERVER_PROGRAM, argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  std::ifstream in(errors);
  std::stringstream text;
  text << in.rdbuf();
  // -1 marks an end by a signal; 127 means the program could not be run.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text.str()};
}

TEST(Server, RefusesWhatItCannotDoWithOneLine) {
  const std::string page = (server.base / "page").string();
  // The shared server already listens on this port, so binding to it again must fail.
  const std::string taken = "127.0.0.1:" + std::to_string(server.port);
  const std::vector<std::vector<std::string>> cases = {
      {"--bogus"},
      {"--listen", "somewhere"},
      {"--max-rooms", "none"},
      {"--page", (server.base / "missing").string()},
      {"--page", (server.base / "secret.txt").string()},
      {"--page", page, "--listen", taken},
  };
  for (const auto& arguments : cases) {
    const auto [status, errors] = runServer(arguments);
    EXPECT_EQ(status, 1) << arguments[0] << " " << errors;
    EXPECT_TRUE(errors.starts_with("korvelan-server: ")) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
  }
}

TEST(Server, StopsCleanlyWithSessionsOpen) {
  Server other;
  other.start();
  Client host(other.origin, other);
  host.say("host");
  const auto room = words(host.expectNext());
  ASSERT_EQ(room.size(), 4u);
  Client guest(other.origin, other);
  guest.say("join " + room[1] + " 0");
  EXPECT_EQ(words(guest.expectNext())[0], "seat");
  host.say("line retrace on");
  // Both clients are still connected here, as they are destroyed only when the test returns.
  other.stop();  // expects exit status 0 after SIGTERM
}

}  // namespace
