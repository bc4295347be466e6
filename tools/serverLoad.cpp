// Load for korvelan-server on loopback: many rooms, each with a host and, in
// as many of them as asked, a guest and a watcher; every host sends a stream
// line at a steady pace and every guest a key now and then. Says how long a
// line takes from the host's send to the guest's and the watcher's receipt
// (p50, p99, worst), how many lines a second went in and out, and how much
// memory the server holds. It starts the server itself, on 127.0.0.1 with a
// port of the server's choosing, and stops it and itself when the time is up.
//
// A process may open only so many descriptors, so the rooms are shared out
// over --processes load processes, each holding whole rooms; they set their
// rooms up, then all start at once, and their times are put together.
//
// With --catch-up it measures instead how long a watcher joining late takes
// to receive a whole stream of a 10-minute session. With --connect it starts
// no server and loads the one (or the balancer) at 127.0.0.1:PORT, naming each
// room by a room id in its URL, as a balancer routes by; --pid names the
// server processes whose memory it reads.
//   serverLoad SERVER [OPTIONS]
//   serverLoad --connect PORT [--pid PID]... [OPTIONS]
//   serverLoad SERVER --catch-up
// OPTIONS: --rooms N, --guests N and --watchers N (how many of the rooms
// have one; all of them unless told), --seconds S, --interval MS (between a
// room's lines), --processes N.
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace net = boost::asio;
namespace fs = std::filesystem;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;

// Descriptors a load process keeps for itself beside its connections.
constexpr long SPARE_FILES = 64;
// How long the load processes may take to set their rooms up.
constexpr auto MOST_SETUP_TIME = std::chrono::minutes(5);

struct Settings {
  long rooms = 1000;
  long guests = -1;  // rooms with a guest; -1 for all of them
  long watchers = -1;
  long seconds = 10;
  long interval = 100;
  long processes = 1;
  int port = 0;
  bool roomIds = false;  // name each room in its URL, for a balancer
};

// Whether room `index` of `rooms` is one of the `count` that have one: the
// chosen rooms spread evenly over all of them, and so over the processes.
bool chosen(long index, long count, long rooms) {
  return (index + 1) * count / rooms > index * count / rooms;
}

struct Participant {
  explicit Participant(net::io_context& io) : socket(io) {}
  websocket::stream<tcp::socket> socket;
  beast::flat_buffer buffer;
  size_t linesSeen = 0;
  bool writing = false;
  std::string outgoing;
};

struct Room {
  explicit Room(net::io_context& io) : host(io), timer(io) {}
  Participant host;
  std::unique_ptr<Participant> guest, watcher;
  std::string id;  // in its URL; empty for none
  net::steady_timer timer;
  std::vector<Clock::time_point> sent;  // when each stream line went out
};

// What one load process measured, as it hands it to the first.
struct Tally {
  uint64_t sent = 0;
  uint64_t expected = 0;  // receipts: each line at the room's guest and watcher
  uint64_t received = 0;
  uint64_t faults = 0;
};

struct Load {
  net::io_context io;
  std::vector<std::unique_ptr<Room>> rooms;
  std::vector<float> relayMs;
  Clock::time_point stopAt;
  std::chrono::milliseconds interval{100};
  int port = 0;
  size_t faults = 0;
};

void connect(Load& load, Participant& participant, const std::string& roomId = {}) {
  participant.socket.next_layer().connect(
      {net::ip::make_address("127.0.0.1"), static_cast<uint16_t>(load.port)});
  participant.socket.next_layer().set_option(tcp::no_delay(true));
  const std::string origin = "http://127.0.0.1:" + std::to_string(load.port);
  participant.socket.set_option(websocket::stream_base::decorator(
      [origin](websocket::request_type& request) { request.set("Origin", origin); }));
  participant.socket.handshake("127.0.0.1:" + std::to_string(load.port),
                               roomId.empty() ? "/session" : "/session?room=" + roomId);
  participant.socket.text(true);
}

std::string readOne(Participant& participant) {
  beast::flat_buffer buffer;
  participant.socket.read(buffer);
  return beast::buffers_to_string(buffer.data());
}

void readLoop(Load& load, Room& room, Participant& participant, bool measures) {
  participant.socket.async_read(participant.buffer, [&load, &room, &participant, measures](
                                                        beast::error_code error, size_t) {
    if (error) {
      if (Clock::now() < load.stopAt) ++load.faults;
      return;
    }
    const auto data = participant.buffer.data();
    const bool line = beast::buffers_to_string(data).starts_with("line ");
    participant.buffer.consume(participant.buffer.size());
    if (measures && line) {
      const size_t index = participant.linesSeen++;
      if (index < room.sent.size())
        load.relayMs.push_back(static_cast<float>(
            std::chrono::duration<double, std::milli>(Clock::now() - room.sent[index]).count()));
    }
    readLoop(load, room, participant, measures);
  });
}

void send(Participant& participant, std::string message) {
  if (participant.writing) return;  // still busy with the last one: skip this one
  participant.writing = true;
  participant.outgoing = std::move(message);
  participant.socket.async_write(
      net::buffer(participant.outgoing),
      [&participant](beast::error_code, size_t) { participant.writing = false; });
}

void beat(Load& load, Room& room) {
  room.timer.async_wait([&load, &room](beast::error_code error) {
    if (error || Clock::now() >= load.stopAt) return;
    const size_t index = room.sent.size();
    if (!room.host.writing) {
      room.sent.push_back(Clock::now());
      send(room.host, "line @" + std::to_string(1000 + index * 10000) + " key a");
    }
    if (index % 5 == 0 && room.guest) send(*room.guest, "key a");
    room.timer.expires_at(room.timer.expiry() + load.interval);
    beat(load, room);
  });
}

// A process's resident and peak memory in kilobytes, from /proc.
std::pair<long, long> memoryOf(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  long resident = 0, peak = 0;
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmRSS:")) resident = std::atol(line.c_str() + 6);
    if (line.starts_with("VmHWM:")) peak = std::atol(line.c_str() + 6);
  }
  return {resident, peak};
}

// The processor time a process has taken, user and system, in seconds.
double processorSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The fields after the name, which ends with the last ')': utime and stime
  // are the 12th and 13th of them.
  std::istringstream fields(text.substr(std::min(text.size(), text.rfind(')') + 1)));
  std::string field;
  double ticks = 0;
  for (int i = 1; i <= 13 && fields >> field; ++i)
    if (i >= 12) ticks += std::atof(field.c_str());
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double percentile(std::vector<float>& values, double fraction) {
  if (values.empty()) return 0;
  const size_t at = std::min(values.size() - 1, static_cast<size_t>(fraction * values.size()));
  std::nth_element(values.begin(), values.begin() + at, values.end());
  return values[at];
}

int usage() {
  std::cerr << "usage: serverLoad SERVER [OPTIONS]\n"
               "       serverLoad --connect PORT [--pid PID]... [OPTIONS]\n"
               "       serverLoad SERVER --catch-up\n"
               "OPTIONS: --rooms 1-20000, --guests N, --watchers N (of the rooms; all unless\n"
               "told), --seconds 1-120, --interval 10-10000 (ms), --processes 1-32\n";
  return 1;
}

// A busy 10-minute session: the pointer moving 30 times a second, a key now
// and then and a check of a large board every 5 seconds. How long a watcher
// joining at its end takes to hold all of it, five times over, and what a
// crowd of watchers joining at once costs the server.
int catchUp(Load& load, pid_t server) {
  constexpr int LINES = 30 * 600;
  constexpr int CROWD = 50;
  Participant host(load.io);
  connect(load, host);
  host.socket.write(net::buffer(std::string("host")));
  std::istringstream reply(readOne(host));
  std::string word, player, watch;
  reply >> word >> player >> watch;
  readOne(host);
  const std::string check = "check {" + std::string(880, 'x') + "}";
  size_t bytes = 0;
  for (int i = 0; i < LINES; ++i) {
    std::string line = "line @" + std::to_string(1000 + i * 39773) + " ";
    if (i % 150 == 149)
      line += check;
    else if (i % 10 == 9)
      line += "key Right";
    else
      line += "mouse " + std::to_string(100 + i % 400) + " " + std::to_string(50 + i % 150) + " 0";
    bytes += line.size();
    host.socket.write(net::buffer(line));
  }
  // A ping's answer comes after every line before it has been taken.
  host.socket.write(net::buffer(std::string("ping done")));
  while (readOne(host) != "pong done") {
  }
  std::vector<double> times;
  for (int round = 0; round < 5; ++round) {
    Participant watcher(load.io);
    connect(load, watcher);
    const auto start = Clock::now();
    watcher.socket.write(net::buffer("watch " + watch + " 0"));
    int lines = 0;
    while (lines < LINES)
      if (readOne(watcher).starts_with("line ")) ++lines;
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  std::printf(
      "catch-up: %d lines, %.0f KB; a late watcher holds them all after %.1f ms "
      "(median of 5), %.1f ms at worst\n",
      LINES, bytes / 1024.0, times[2], times[4]);
  // A crowd joining at once: the whole stream waits to be sent to each of
  // them, and the server's peak memory says what that costs.
  const long before = memoryOf(server).second;
  std::vector<std::unique_ptr<Participant>> crowd;
  for (int i = 0; i < CROWD; ++i) {
    crowd.push_back(std::make_unique<Participant>(load.io));
    connect(load, *crowd.back());
    crowd.back()->socket.write(net::buffer("watch " + watch + " 0"));
  }
  for (auto& watcher : crowd)
    for (int lines = 0; lines < LINES;)
      if (readOne(*watcher).starts_with("line ")) ++lines;
  std::printf(
      "a crowd of %d watchers joining at once: the server's peak memory %.1f MB, %.1f MB more\n",
      CROWD, memoryOf(server).second / 1024.0, (memoryOf(server).second - before) / 1024.0);
  return 0;
}

// 22 characters of base64url, as a host makes a room id up.
std::string newRoomId(std::mt19937_64& random) {
  static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string id;
  for (int i = 0; i < 22; ++i) id += digits[random() % 64];
  return id;
}

// Rooms `from` to `to` of all of them, set up; false, with a line on
// standard error, if the server refused one.
bool setUp(Load& load, const Settings& settings, long from, long to) {
  std::mt19937_64 random(std::random_device{}());
  try {
    for (long i = from; i < to; ++i) {
      auto room = std::make_unique<Room>(load.io);
      if (settings.roomIds) room->id = newRoomId(random);
      connect(load, room->host, room->id);
      room->host.socket.write(net::buffer(std::string("host")));
      std::istringstream reply(readOne(room->host));
      std::string word, player, watch;
      reply >> word >> player >> watch;
      readOne(room->host);  // "at 0"
      if (chosen(i, settings.guests, settings.rooms)) {
        room->guest = std::make_unique<Participant>(load.io);
        connect(load, *room->guest, room->id);
        room->guest->socket.write(net::buffer("join " + player + " 0"));
      }
      if (chosen(i, settings.watchers, settings.rooms)) {
        room->watcher = std::make_unique<Participant>(load.io);
        connect(load, *room->watcher, room->id);
        room->watcher->socket.write(net::buffer("watch " + watch + " 0"));
      }
      load.rooms.push_back(std::move(room));
    }
  } catch (const std::exception& error) {
    std::cerr << "serverLoad: setting up room " << from + static_cast<long>(load.rooms.size()) + 1
              << ": " << error.what() << "\n";
    return false;
  }
  return true;
}

// The rooms loaded for the time asked, from now; what was measured.
Tally run(Load& load, const Settings& settings) {
  const auto start = Clock::now() + std::chrono::milliseconds(200);
  load.stopAt = start + std::chrono::seconds(settings.seconds);
  for (size_t i = 0; i < load.rooms.size(); ++i) {
    Room& room = *load.rooms[i];
    readLoop(load, room, room.host, false);
    if (room.guest) readLoop(load, room, *room.guest, true);
    if (room.watcher) readLoop(load, room, *room.watcher, true);
    // The rooms' beats spread evenly over the interval.
    room.timer.expires_at(start + load.interval * i / load.rooms.size());
    beat(load, room);
  }
  net::steady_timer stop(load.io, load.stopAt + std::chrono::milliseconds(500));
  stop.async_wait([&](beast::error_code) { load.io.stop(); });
  load.io.run();
  Tally tally;
  for (const auto& room : load.rooms) {
    tally.sent += room->sent.size();
    tally.expected += room->sent.size() * ((room->guest ? 1 : 0) + (room->watcher ? 1 : 0));
  }
  tally.received = load.relayMs.size();
  tally.faults = load.faults;
  return tally;
}

// One load process: its share of the rooms set up, a byte to `ready` when
// they are ('+', or '-' if it could not), the load run when a byte comes on
// `go`, and what it measured written to `results`.
int loadShare(const Settings& settings, long from, long to, int ready, int go,
              const fs::path& results) {
  Load load;
  load.port = settings.port;
  load.interval = std::chrono::milliseconds(settings.interval);
  const bool set = setUp(load, settings, from, to);
  const char word = set ? '+' : '-';
  if (::write(ready, &word, 1) != 1 || !set) return 1;
  char started = 0;
  if (::read(go, &started, 1) != 1) return 1;
  const Tally tally = run(load, settings);
  std::ofstream out(results, std::ios::binary);
  out.write(reinterpret_cast<const char*>(&tally), sizeof tally);
  out.write(reinterpret_cast<const char*>(load.relayMs.data()),
            static_cast<std::streamsize>(load.relayMs.size() * sizeof(float)));
  return out ? 0 : 1;
}

// Waits for a byte from each of `fds`, for as long as setting up may take;
// false if one said '-', closed, or did not answer in time.
bool allReady(const std::vector<int>& fds) {
  const auto until = Clock::now() + MOST_SETUP_TIME;
  for (int fd : fds) {
    pollfd watched{fd, POLLIN, 0};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
    if (left.count() <= 0 || poll(&watched, 1, static_cast<int>(left.count())) != 1) return false;
    char word = 0;
    if (::read(fd, &word, 1) != 1 || word != '+') return false;
  }
  return true;
}

// The load shared out over the load processes, and its figures printed;
// `servers` are the processes whose memory is read.
int loadRooms(const Settings& settings, const std::vector<pid_t>& servers, const fs::path& base) {
  long before = 0;
  for (pid_t server : servers) before += memoryOf(server).first;
  std::vector<pid_t> children;
  std::vector<int> readies, goes;
  for (long p = 0; p < settings.processes; ++p) {
    int ready[2], go[2];
    if (pipe(ready) != 0 || pipe(go) != 0) return 1;
    const long from = settings.rooms * p / settings.processes;
    const long to = settings.rooms * (p + 1) / settings.processes;
    std::cout.flush();
    const pid_t child = fork();
    if (child == 0) {
      close(ready[0]);
      close(go[1]);
      for (int fd : readies) close(fd);
      for (int fd : goes) close(fd);
      _exit(loadShare(settings, from, to, ready[1], go[0], base / std::to_string(p)));
    }
    close(ready[1]);
    close(go[0]);
    if (child < 0) return 1;
    children.push_back(child);
    readies.push_back(ready[0]);
    goes.push_back(go[1]);
  }
  const auto setupStart = Clock::now();
  const bool ready = allReady(readies);
  const double setupSeconds = std::chrono::duration<double>(Clock::now() - setupStart).count();
  double processorBefore = 0;
  for (pid_t server : servers) processorBefore += processorSeconds(server);
  const auto loadStart = Clock::now();
  if (ready)
    for (int fd : goes)
      if (::write(fd, "g", 1) != 1) return 1;
  for (int fd : goes) close(fd);
  for (int fd : readies) close(fd);
  if (!ready) {
    for (pid_t child : children) kill(child, SIGTERM);
    for (pid_t child : children) waitpid(child, nullptr, 0);
    std::cerr << "serverLoad: the rooms could not all be set up\n";
    return 1;
  }
  // Memory is read in the middle of the run, with every room busy.
  std::this_thread::sleep_for(std::chrono::milliseconds(200) +
                              std::chrono::seconds(settings.seconds) / 2);
  long resident = 0;
  for (pid_t server : servers) resident += memoryOf(server).first;
  bool whole = true;
  for (pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    whole = whole && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  long peak = 0;
  double processor = -processorBefore;
  for (pid_t server : servers) {
    peak += memoryOf(server).second;
    processor += processorSeconds(server);
  }
  const double loadSeconds = std::chrono::duration<double>(Clock::now() - loadStart).count();

  Tally all;
  std::vector<float> relayMs;
  for (long p = 0; p < settings.processes && whole; ++p) {
    std::ifstream in(base / std::to_string(p), std::ios::binary);
    Tally tally;
    in.read(reinterpret_cast<char*>(&tally), sizeof tally);
    const size_t at = relayMs.size();
    relayMs.resize(at + tally.received);
    in.read(reinterpret_cast<char*>(relayMs.data() + at),
            static_cast<std::streamsize>(tally.received * sizeof(float)));
    whole = static_cast<bool>(in);
    all.sent += tally.sent;
    all.expected += tally.expected;
    all.received += tally.received;
    all.faults += tally.faults;
  }
  if (!whole) {
    std::cerr << "serverLoad: a load process failed\n";
    return 1;
  }
  const double p50 = percentile(relayMs, 0.50);
  const double p99 = percentile(relayMs, 0.99);
  const double worst = relayMs.empty() ? 0 : *std::max_element(relayMs.begin(), relayMs.end());
  const long connections = settings.rooms + settings.guests + settings.watchers;
  std::printf(
      "rooms: %ld, %ld with a guest and %ld with a watcher (%ld connections), over %ld load "
      "processes, set up in %.2f s\n",
      settings.rooms, settings.guests, settings.watchers, connections, settings.processes,
      setupSeconds);
  const double seconds = static_cast<double>(settings.seconds);
  std::printf(
      "load: a line every %ld ms a room for %ld s, a guest's key every %ld ms; %.0f lines a "
      "second in, %.0f out\n",
      settings.interval, settings.seconds, settings.interval * 5,
      static_cast<double>(all.sent) / seconds, static_cast<double>(all.received) / seconds);
  std::printf(
      "lines sent %llu, received %llu of %llu, connections lost %llu\n",
      static_cast<unsigned long long>(all.sent), static_cast<unsigned long long>(all.received),
      static_cast<unsigned long long>(all.expected), static_cast<unsigned long long>(all.faults));
  std::printf("relay time, host's send to receipt: p50 %.3f ms, p99 %.3f ms, worst %.3f ms\n", p50,
              p99, worst);
  if (!servers.empty())
    std::printf(
        "server memory (%zu processes): %.1f MB before the rooms, %.1f MB resident under load, "
        "%.1f MB peak, %.1f KB a room\n",
        servers.size(), before / 1024.0, resident / 1024.0, peak / 1024.0,
        static_cast<double>(resident - before) / static_cast<double>(settings.rooms));
  if (!servers.empty())
    std::printf("server processor time: %.0f%% of one core over the run\n",
                100 * processor / loadSeconds);
  return all.received == all.expected && all.faults == 0 ? 0 : 1;
}

// Reads `value` from the option's argument; false if it is no number in range.
bool number(const char* text, long lowest, long highest, long& value) {
  char* end = nullptr;
  value = std::strtol(text, &end, 10);
  return end != text && *end == 0 && value >= lowest && value <= highest;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  const bool connecting = std::string(argv[1]) == "--connect";
  if (connecting && argc < 3) return usage();
  const std::string program = argv[1];
  Settings settings;
  std::vector<pid_t> servers;
  long port = 0;
  if (connecting && !number(argv[2], 1, 65535, port)) return usage();
  const int first = connecting ? 3 : 2;
  const bool catchingUp = argc == 3 && std::string(argv[2]) == "--catch-up" && !connecting;
  for (int i = first; i + 1 < argc && !catchingUp; i += 2) {
    const std::string option = argv[i];
    long pid = 0;
    const bool known =
        (option == "--rooms" && number(argv[i + 1], 1, 20000, settings.rooms)) ||
        (option == "--guests" && number(argv[i + 1], 0, 20000, settings.guests)) ||
        (option == "--watchers" && number(argv[i + 1], 0, 20000, settings.watchers)) ||
        (option == "--seconds" && number(argv[i + 1], 1, 120, settings.seconds)) ||
        (option == "--interval" && number(argv[i + 1], 10, 10000, settings.interval)) ||
        (option == "--processes" && number(argv[i + 1], 1, 32, settings.processes)) ||
        (connecting && option == "--pid" && number(argv[i + 1], 1, 1 << 30, pid));
    if (!known) return usage();
    if (pid > 0) servers.push_back(static_cast<pid_t>(pid));
  }
  if ((argc - first) % 2 != 0 && !catchingUp) return usage();
  if (settings.guests < 0) settings.guests = settings.rooms;
  if (settings.watchers < 0) settings.watchers = settings.rooms;
  if (settings.guests > settings.rooms || settings.watchers > settings.rooms ||
      settings.processes > settings.rooms)
    return usage();
  const long connections = settings.rooms + settings.guests + settings.watchers;
  rlimit files{};
  getrlimit(RLIMIT_NOFILE, &files);
  files.rlim_cur = files.rlim_max;
  setrlimit(RLIMIT_NOFILE, &files);
  // The busiest load process holds a room more than its even share.
  const long share = connections / settings.processes + 3;
  if (files.rlim_cur < static_cast<rlim_t>(share + SPARE_FILES)) {
    std::cerr << "serverLoad: " << share
              << " connections a load process need more file descriptors; give more --processes\n";
    return 1;
  }

  char pattern[] = "/tmp/serverLoad.XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  const fs::path base = pattern;
  if (connecting) {
    settings.port = static_cast<int>(port);
    settings.roomIds = true;
    const int code = loadRooms(settings, servers, base);
    fs::remove_all(base);
    return code;
  }

  fs::create_directories(base / "page");
  const fs::path log = base / "server.log";
  const pid_t pid = fork();
  if (pid == 0) {
    if (std::freopen(log.c_str(), "w", stderr) == nullptr) _exit(127);
    const std::string page = (base / "page").string();
    const std::string maxRooms = std::to_string(settings.rooms);
    // Every participant comes from 127.0.0.1.
    const std::string perAddress = std::to_string(connections + SPARE_FILES);
    execl(program.c_str(), program.c_str(), "--listen", "127.0.0.1:0", "--page", page.c_str(),
          "--max-rooms", maxRooms.c_str(), "--max-per-address", perAddress.c_str(), nullptr);
    _exit(127);
  }
  for (int tries = 0; tries < 100 && settings.port == 0; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::ifstream in(log);
    std::string line;
    std::getline(in, line);
    const size_t at = line.find("http://127.0.0.1:");
    if (at != std::string::npos) settings.port = std::atoi(line.c_str() + at + 17);
  }
  auto finish = [&](int code) {
    int status = 0;
    kill(pid, SIGTERM);
    waitpid(pid, &status, 0);
    fs::remove_all(base);
    return code;
  };
  if (settings.port == 0) {
    std::cerr << "serverLoad: the server did not start\n";
    return finish(1);
  }
  if (catchingUp) {
    try {
      Load load;
      load.port = settings.port;
      return finish(catchUp(load, pid));
    } catch (const std::exception& error) {
      std::cerr << "serverLoad: " << error.what() << "\n";
      return finish(1);
    }
  }
  return finish(loadRooms(settings, {pid}, base));
}
