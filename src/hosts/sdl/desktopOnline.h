// The desktop's part in an online session. Before the window opens: the room
// opened on the server, or the seat taken or the watch begun. Then, polled
// from the host's event pump: as the host, the recorder's lines streamed out
// and the guest's requests entered under the seat rules; the title kept on
// the seat, whose turn it is and the connection; as a guest or watcher, the
// host's stream followed a little behind it and the player's own input sent
// to the host, until the stream's end leaves the machine to the player. A
// dropped connection is opened again, a little later each time, and the
// session goes on where it stopped: the server's host token or seat token
// brings the seat back, and neither is ever shown or written anywhere.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "hosts/sdl/onlineConnection.h"
#include "hosts/shared/followMargin.h"
#include "hosts/shared/guestInput.h"
#include "hosts/shared/onlineLink.h"
#include "hosts/shared/onlineSeats.h"
#include "hosts/shared/pacedHost.h"
#include "hosts/shared/realClock.h"
#include "hosts/shared/script.h"
#include "hosts/shared/streamReach.h"
#include "pc/host.h"

namespace desktop {

class Online {
 public:
  // Opens a room on `server`, holding White, under a room id made up here:
  // false with one line in `error`. Through TLS, `caFile` may name
  // certificates to trust besides the system's.
  bool host(const hosts::OnlineServer& server, const std::string& caFile, std::string& error);
  bool hosting() const { return hosting_; }
  const std::string& playerLink() const { return playerLink_; }
  const std::string& watchLink() const { return watchLink_; }

  // Opens a room's player link (Black, or watching when Black is held) or
  // watch link and reads the stream's header, for the machine to be switched
  // on as the host's was: false with one line in `error`.
  bool join(const hosts::OnlineLink& link, const std::string& caFile, pc::MachineConfig& config,
            std::string& error);
  // The machine follows the host's stream: its player's input goes there.
  bool following() const { return following_; }
  hosts::Seat seat() const { return seat_; }
  // The machine is on: the stream's lines that came with the greeting go on
  // its agenda before the program runs, so the first of them are not late.
  void start(hosts::PacedHost& machine);
  void sendKey(const hosts::KeyCode& key);
  void sendMouse(int16_t x, int16_t y, uint16_t buttons);
  // The check on stream line `index` (from 0) was met differently here.
  void sendFault(int index);

  // A line of the recording, as the recorder writes it, for the stream.
  void streamLine(const std::string& line);
  // The hosting machine waits at `clock`, its last input entered at
  // `lastInput`: its followers are told, for a moment after each input.
  void tellReach(int64_t lastInput, int64_t clock);
  // The game ends here: the machine's state as a check at `clock`, where
  // every follower meets it, and the stream's end.
  void endStream(int64_t clock);
  // May the host's own input of this kind enter its machine?
  bool admitted(hosts::InputKind kind) const;
  // Takes what the server sent; the guest's next request enters `machine`
  // when the program `waiting` for input can answer it before the next.
  void pump(hosts::PacedHost& machine, bool waiting);
  // The session's last lines go out, and the connection closes.
  void close();

 private:
  // A connection of its own to the session endpoint, naming the room.
  bool open(const hosts::OnlineServer& server, const std::string& roomId, std::string& error);
  void handle(const std::string& message, hosts::PacedHost& machine);
  void keepConnected(hosts::PacedHost& machine);
  void retry();
  std::string greeting() const;
  void sendStream();
  void takeLine(const std::string& line, hosts::PacedHost& machine);
  // The host's word that every line before a moment has come.
  void takeReach(const std::string& argument, hosts::PacedHost& machine);
  void stopFollowing(const std::string& why, hosts::PacedHost& machine);
  void tell(const std::string& notice);
  void showStatus();

  std::unique_ptr<OnlineConnection> connection_ = std::make_unique<OnlineConnection>();
  std::string roomId_;  // the hosted room's
  std::string caFile_;  // certificates trusted besides the system's, through TLS
  // Connected: greeted and answered; Reconnecting: waiting to try again, or
  // trying; Offline: the session is over for this machine.
  enum class Reach { Connected, Reconnecting, Offline };
  Reach reach_ = Reach::Connected;
  bool greeted_ = true;        // the greeting of this connection has gone out
  int retryMilliseconds_ = 0;  // the wait before the last try; 0 once one worked
  std::string hostToken_;
  std::string seatToken_;
  hosts::LinkKind kind_ = hosts::LinkKind::Play;
  std::string capability_;
  int linesHeld_ = 0;  // the stream's lines come so far
  // The host's whole stream, for a server that has lost the end of it, and
  // how much of it the server has; -1 until it has said.
  std::vector<std::string> streamLines_;
  int sentUpTo_ = -1;
  bool hosting_ = false;
  bool following_ = false;
  hosts::Seat seat_ = hosts::Seat::White;
  hosts::ScriptReader stream_;
  // How far the follower's machine keeps behind the stream's newest line:
  // room for the network's delay to change from line to line, 30 ms at least,
  // since a desktop host lets its clock go after a stall.
  hosts::FollowMargin margin_{30 * hosts::CLOCKS_PER_MILLISECOND};
  hosts::ReachTeller reachTeller_;
  std::deque<std::string> earlyLines_;  // came with the greeting, after the header
  uint16_t sentButtons_ = 0;
  bool hostAway_ = false;
  bool stopped_ = false;  // the follower's machine waits for the stream to come again
  std::string playerLink_;
  std::string watchLink_;
  bool guestIn_ = false;
  std::deque<std::string> guestRequests_;
  hosts::GuestInput guestInput_;
};

}  // namespace desktop
