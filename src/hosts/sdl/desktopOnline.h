// The desktop's part in an online session. Before the window opens: the room
// opened on the server, or the seat taken or the watch begun. Then, polled
// from the host's event pump: as the host, the recorder's lines streamed out
// and the guest's requests entered under the seat rules; the title kept on
// the seat, whose turn it is and the connection.
#pragma once

#include <deque>
#include <string>

#include "hosts/sdl/onlineConnection.h"
#include "hosts/shared/guestInput.h"
#include "hosts/shared/onlineLink.h"
#include "hosts/shared/onlineSeats.h"
#include "hosts/shared/pacedHost.h"

namespace desktop {

class Online {
 public:
  // Opens a room on `server`, holding White: false with one line in `error`.
  bool host(const hosts::OnlineServer& server, std::string& error);
  bool hosting() const { return hosting_; }
  const std::string& playerLink() const { return playerLink_; }
  const std::string& watchLink() const { return watchLink_; }

  // A line of the recording, as the recorder writes it, for the stream.
  void streamLine(const std::string& line);
  // May the host's own input of this kind enter its machine?
  bool admitted(hosts::InputKind kind) const;
  // Takes what the server sent; the guest's next request enters `machine`
  // when the program `waiting` for input can answer it before the next.
  void pump(hosts::PacedHost& machine, bool waiting);
  // The session's last lines go out, and the connection closes.
  void close();

 private:
  void handle(const std::string& message);
  void tell(const std::string& notice);
  void showStatus();

  OnlineConnection connection_;
  bool hosting_ = false;
  std::string playerLink_;
  std::string watchLink_;
  bool guestIn_ = false;
  bool lost_ = false;
  std::deque<std::string> guestRequests_;
  hosts::GuestInput guestInput_;
};

}  // namespace desktop
