// A guest's input requests as the host of an online session enters them into
// its own machine, where they are recorded and go back out in the stream like
// the host's own: a key by its name or a mouse change, held to the seat rules
// as the game stands at the moment it would enter.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "hosts/shared/onlineSeats.h"
#include "hosts/shared/pacedHost.h"

namespace hosts {

// What became of a request: it entered, the seat rules left it out (a key on
// the other side's turn), or it is no request at all.
enum class GuestVerdict { Entered, LeftOut, Refused };

class GuestInput {
 public:
  // The request ("key NAME" or "mouse X Y B", names as keyWord gives them
  // with NumLock on) into `host` as from the Black seat. A refusal's reason
  // goes into `reason`; it never quotes the request.
  GuestVerdict enter(PacedHost& host, std::string_view request, const SeatView& view,
                     std::string& reason);

 private:
  // Where the guest's click that entered was made; the release goes there
  // too, so a guest never moves the pointer anywhere else.
  uint16_t heldButtons_ = 0;
  int16_t heldX_ = 0;
  int16_t heldY_ = 0;
};

}  // namespace hosts
