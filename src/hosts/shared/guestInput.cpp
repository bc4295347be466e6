#include "hosts/shared/guestInput.h"

#include <charconv>
#include <string>

namespace hosts {

namespace {

bool number(std::string_view& text, int& value) {
  const size_t end = text.find(' ');
  const std::string_view word = text.substr(0, end);
  const auto [rest, fault] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (fault != std::errc{} || rest != word.data() + word.size()) return false;
  text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
  return true;
}

}  // namespace

bool GuestInput::enter(PacedHost& host, std::string_view request, const SeatView& view) {
  if (request.substr(0, 4) == "key ") {
    KeyCode key;
    if (keyForName(request.substr(4), true, key) != KeyFound::Key) return false;
    if (!seatMayEnter(Seat::Black, kindOfKey(key), view)) return false;
    host.enterKey(key.character, key.scanCode);
    return true;
  }
  if (request.substr(0, 6) != "mouse ") return false;
  std::string_view rest = request.substr(6);
  int x = 0;
  int y = 0;
  int buttons = 0;
  if (!number(rest, x) || !number(rest, y) || !number(rest, buttons) || !rest.empty()) return false;
  if (x < 0 || x > INT16_MAX || y < 0 || y > INT16_MAX || buttons < 0 || buttons > 7) return false;
  const InputKind kind = kindOfMouse(static_cast<int16_t>(x), static_cast<int16_t>(y),
                                     static_cast<uint16_t>(buttons), heldButtons_);
  if (!seatMayEnter(Seat::Black, kind, view)) return false;
  if (kind == InputKind::BoardClick) {
    heldX_ = static_cast<int16_t>(x);
    heldY_ = static_cast<int16_t>(y);
  }
  heldButtons_ = static_cast<uint16_t>(buttons);
  host.enterMouse(heldX_, heldY_, heldButtons_);
  return true;
}

}  // namespace hosts
