/*
 * Checks the text of one guest request, asks the seat rules about it, and only then passes it to
 * the host's machine. Parsing comes first, so malformed text is refused whatever the seats allow,
 * while a well-formed request the seats forbid is left out with an empty reason. The held buttons
 * and click place carry over from one mouse request to the next and change only when one enters.
 */
#include "hosts/shared/guestInput.h"

#include <charconv>

namespace hosts {

namespace {

// The next word of `text` as a whole decimal number within [least, most].
bool number(std::string_view& text, int least, int most, int& value) {
  // `text` moves past the word and one space only on success; two spaces in a row leave an empty
  // word, which is refused.
  const size_t end = text.find(' ');
  const std::string_view word = text.substr(0, end);
  const auto [rest, fault] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (word.empty() || fault != std::errc{} || rest != word.data() + word.size()) return false;
  if (value < least || value > most) return false;
  text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
  return true;
}

GuestVerdict refuse(std::string& reason, const char* why) {
  reason = why;
  return GuestVerdict::Refused;
}

}  // namespace

GuestVerdict GuestInput::enter(PacedHost& host, std::string_view request, const SeatView& view,
                               std::string& reason) {
  reason.clear();
  if (request.substr(0, 4) == "key ") {
    KeyCode key;
    const KeyFound found = keyForName(request.substr(4), true, key);
    if (found == KeyFound::Unknown) return refuse(reason, "no key of that name");
    if (found == KeyFound::Nothing) return refuse(reason, "a key name that gives no key");
    if (!seatMayEnter(Seat::Black, kindOfKey(key), view)) return GuestVerdict::LeftOut;
    host.enterKey(key.character, key.scanCode);
    return GuestVerdict::Entered;
  }
  if (request.substr(0, 6) != "mouse ") return refuse(reason, "neither a key nor a mouse request");
  std::string_view rest = request.substr(6);
  int x = 0;
  int y = 0;
  int buttons = 0;
  if (!number(rest, 0, INT16_MAX, x) || !number(rest, 0, INT16_MAX, y))
    return refuse(reason, "the pointer's place is not two numbers from 0 to 32767");
  if (!number(rest, 0, 7, buttons))
    return refuse(reason, "the buttons are not a number from 0 to 7");
  if (!rest.empty()) return refuse(reason, "more than a mouse request holds");
  // Judged against the buttons last entered, so a press that was left out does not count as held.
  const InputKind kind = kindOfMouse(static_cast<int16_t>(x), static_cast<int16_t>(y),
                                     static_cast<uint16_t>(buttons), heldButtons_);
  if (!seatMayEnter(Seat::Black, kind, view)) return GuestVerdict::LeftOut;
  // For any other kind the place named is dropped: the buttons enter at the last board click's
  // place, or at 0, 0 before the first.
  if (kind == InputKind::BoardClick) {
    heldX_ = static_cast<int16_t>(x);
    heldY_ = static_cast<int16_t>(y);
  }
  heldButtons_ = static_cast<uint16_t>(buttons);
  host.enterMouse(heldX_, heldY_, heldButtons_);
  return GuestVerdict::Entered;
}

}  // namespace hosts
