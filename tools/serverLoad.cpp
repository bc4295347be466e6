// Load for korvelan-server on loopback: many rooms of a host, a guest and a
// watcher each, every host sending a stream line at a steady pace and every
// guest a key now and then. Says how long a line takes from the host's send
// to the guest's and the watcher's receipt (p50, p99, worst) and how much
// memory the server holds. It starts the server itself, on 127.0.0.1 with a
// port of the server's choosing, and stops it and itself when the time is up.
// With --catch-up it measures instead how long a watcher joining late takes
// to receive a whole stream of a 10-minute session. With --connect it starts
// no server and loads the one (or the balancer) at 127.0.0.1:PORT, naming each
// room by a room id in its URL, as a balancer routes by; several of it run
// at once load more than one process of it can.
//   serverLoad SERVER [--rooms N] [--seconds S] [--interval MS]
//   serverLoad --connect PORT [--rooms N] [--seconds S] [--interval MS]
//   serverLoad SERVER --catch-up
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

struct Participant {
  explicit Participant(net::io_context& io) : socket(io) {}
  websocket::stream<tcp::socket> socket;
  beast::flat_buffer buffer;
  size_t linesSeen = 0;
  bool writing = false;
  std::string outgoing;
};

struct Room {
  explicit Room(net::io_context& io) : host(io), guest(io), watcher(io), timer(io) {}
  Participant host, guest, watcher;
  std::string id;  // in its URL; empty for none
  net::steady_timer timer;
  std::vector<Clock::time_point> sent;  // when each stream line went out
};

struct Load {
  net::io_context io;
  std::vector<std::unique_ptr<Room>> rooms;
  std::vector<double> relayMs;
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
  participant.socket.async_read(
      participant.buffer, [&load, &room, &participant, measures](beast::error_code error, size_t) {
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
            load.relayMs.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - room.sent[index]).count());
        }
        readLoop(load, room, participant, measures);
      });
}

void write(Participant& participant, std::string message) {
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
      write(room.host, "line @" + std::to_string(1000 + index * 10000) + " key a");
    }
    if (index % 5 == 0) write(room.guest, "key a");
    room.timer.expires_at(room.timer.expiry() + load.interval);
    beat(load, room);
  });
}

// The server's resident and peak memory in kilobytes, from /proc.
std::pair<long, long> memoryOf(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  long resident = 0, peak = 0;
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmRSS:")) resident = std::atol(line.c_str() + 6);
    if (line.starts_with("VmHWM:")) peak = std::atol(line.c_str() + 6);
  }
  return {resident, peak};
}

double percentile(std::vector<double>& values, double fraction) {
  if (values.empty()) return 0;
  const size_t at = std::min(values.size() - 1, static_cast<size_t>(fraction * values.size()));
  std::nth_element(values.begin(), values.begin() + at, values.end());
  return values[at];
}

int usage() {
  std::cerr
      << "usage: serverLoad SERVER [--rooms 1-20000] [--seconds 1-120] [--interval MS]\n"
         "       serverLoad --connect PORT [--rooms 1-20000] [--seconds 1-120] [--interval MS]\n"
         "       serverLoad SERVER --catch-up\n";
  return 1;
}

// A busy 10-minute session: the pointer moving 30 times a second, a key now
// and then and a check of a large board every 5 seconds. How long a watcher
// joining at its end takes to hold all of it, five times over.
int catchUp(Load& load) {
  constexpr int LINES = 30 * 600;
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
  return 0;
}

// 22 characters of base64url, as a host makes a room id up.
std::string newRoomId(std::mt19937_64& random) {
  static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string id;
  for (int i = 0; i < 22; ++i) id += digits[random() % 64];
  return id;
}

// The rooms set up, then loaded for `seconds`; says what it measured. The
// server's memory is read from /proc when its process id is known.
int runLoad(Load& load, long rooms, long seconds, long interval, pid_t server, bool roomIds) {
  std::mt19937_64 random(std::random_device{}());
  const auto memoryBefore = server > 0 ? memoryOf(server) : std::pair<long, long>();

  const auto setupStart = Clock::now();
  try {
    for (long i = 0; i < rooms; ++i) {
      auto room = std::make_unique<Room>(load.io);
      if (roomIds) room->id = newRoomId(random);
      connect(load, room->host, room->id);
      room->host.socket.write(net::buffer(std::string("host")));
      std::istringstream reply(readOne(room->host));
      std::string word, player, watch;
      reply >> word >> player >> watch;
      readOne(room->host);  // "at 0"
      connect(load, room->guest, room->id);
      room->guest.socket.write(net::buffer("join " + player + " 0"));
      connect(load, room->watcher, room->id);
      room->watcher.socket.write(net::buffer("watch " + watch + " 0"));
      load.rooms.push_back(std::move(room));
    }
  } catch (const std::exception& error) {
    std::cerr << "serverLoad: setting up room " << load.rooms.size() + 1 << ": " << error.what()
              << "\n";
    return 1;
  }
  const double setupSeconds = std::chrono::duration<double>(Clock::now() - setupStart).count();

  const auto start = Clock::now() + std::chrono::milliseconds(200);
  load.stopAt = start + std::chrono::seconds(seconds);
  for (size_t i = 0; i < load.rooms.size(); ++i) {
    Room& room = *load.rooms[i];
    readLoop(load, room, room.host, false);
    readLoop(load, room, room.guest, true);
    readLoop(load, room, room.watcher, true);
    // The rooms' beats spread evenly over the interval.
    room.timer.expires_at(start + load.interval * i / load.rooms.size());
    beat(load, room);
  }
  // Memory is read in the middle of the run, with every room busy.
  long resident = 0;
  net::steady_timer sample(load.io, start + std::chrono::seconds(seconds) / 2);
  sample.async_wait([&](beast::error_code) { resident = server > 0 ? memoryOf(server).first : 0; });
  net::steady_timer stop(load.io, load.stopAt + std::chrono::milliseconds(500));
  stop.async_wait([&](beast::error_code) { load.io.stop(); });
  load.io.run();
  const long peak = server > 0 ? memoryOf(server).second : 0;

  size_t sent = 0;
  for (const auto& room : load.rooms) sent += room->sent.size();
  const size_t received = load.relayMs.size();
  const double p50 = percentile(load.relayMs, 0.50);
  const double p99 = percentile(load.relayMs, 0.99);
  const double worst =
      load.relayMs.empty() ? 0 : *std::max_element(load.relayMs.begin(), load.relayMs.end());
  std::printf("rooms: %ld of 3 participants (%ld connections), set up in %.2f s\n", rooms,
              rooms * 3, setupSeconds);
  std::printf("load: a line every %ld ms a room for %ld s, a guest's key every %ld ms\n", interval,
              seconds, interval * 5);
  std::printf("lines sent %zu, received %zu of %zu, connections lost %zu\n", sent, received,
              sent * 2, load.faults);
  std::printf("relay time, host's send to receipt: p50 %.3f ms, p99 %.3f ms, worst %.3f ms\n", p50,
              p99, worst);
  if (server > 0)
    std::printf(
        "server memory: %.1f MB before the rooms, %.1f MB resident under load, %.1f MB peak, "
        "%.1f KB a room\n",
        memoryBefore.first / 1024.0, resident / 1024.0, peak / 1024.0,
        static_cast<double>(resident - memoryBefore.first) / static_cast<double>(rooms));
  const bool whole = received == sent * 2 && load.faults == 0;
  return whole ? 0 : 1;
}

int loadConnected(int port, long rooms, long seconds, long interval) {
  Load load;
  load.port = port;
  load.interval = std::chrono::milliseconds(interval);
  return runLoad(load, rooms, seconds, interval, 0, true);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  const bool connecting = std::string(argv[1]) == "--connect";
  if (connecting && argc < 3) return usage();
  const std::string program = argv[1];
  const int first = connecting ? 3 : 2;
  long rooms = 1000, seconds = 10, interval = 100;
  const bool catchingUp = argc == 3 && std::string(argv[2]) == "--catch-up" && !connecting;
  for (int i = first; i + 1 < argc && !catchingUp; i += 2) {
    const std::string option = argv[i];
    const long value = std::atol(argv[i + 1]);
    if (option == "--rooms" && value >= 1 && value <= 20000) {
      rooms = value;
    } else if (option == "--seconds" && value >= 1 && value <= 120) {
      seconds = value;
    } else if (option == "--interval" && value >= 10 && value <= 10000) {
      interval = value;
    } else {
      return usage();
    }
  }
  if ((argc - first) % 2 != 0 && !catchingUp) return usage();
  rlimit files{};
  getrlimit(RLIMIT_NOFILE, &files);
  files.rlim_cur = files.rlim_max;
  setrlimit(RLIMIT_NOFILE, &files);
  if (files.rlim_cur < static_cast<rlim_t>(rooms * 3 + 64)) {
    std::cerr << "serverLoad: " << rooms * 3 << " connections need more file descriptors\n";
    return 1;
  }

  if (connecting) return loadConnected(std::atoi(argv[2]), rooms, seconds, interval);

  char pattern[] = "/tmp/serverLoad.XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  const fs::path base = pattern;
  fs::create_directories(base / "page");
  const fs::path log = base / "server.log";
  const pid_t pid = fork();
  if (pid == 0) {
    if (std::freopen(log.c_str(), "w", stderr) == nullptr) _exit(127);
    const std::string page = (base / "page").string();
    const std::string maxRooms = std::to_string(rooms);
    // Every participant comes from 127.0.0.1.
    const std::string perAddress = std::to_string(rooms * 3 + 64);
    execl(program.c_str(), program.c_str(), "--listen", "127.0.0.1:0", "--page", page.c_str(),
          "--max-rooms", maxRooms.c_str(), "--max-per-address", perAddress.c_str(), nullptr);
    _exit(127);
  }
  Load load;
  load.interval = std::chrono::milliseconds(interval);
  for (int tries = 0; tries < 100 && load.port == 0; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::ifstream in(log);
    std::string line;
    std::getline(in, line);
    const size_t at = line.find("http://127.0.0.1:");
    if (at != std::string::npos) load.port = std::atoi(line.c_str() + at + 17);
  }
  int status = 0;
  auto finish = [&](int code) {
    kill(pid, SIGTERM);
    waitpid(pid, &status, 0);
    fs::remove_all(base);
    return code;
  };
  if (load.port == 0) {
    std::cerr << "serverLoad: the server did not start\n";
    return finish(1);
  }
  if (catchingUp) {
    try {
      return finish(catchUp(load));
    } catch (const std::exception& error) {
      std::cerr << "serverLoad: " << error.what() << "\n";
      return finish(1);
    }
  }
  return finish(runLoad(load, rooms, seconds, interval, pid, false));
}
