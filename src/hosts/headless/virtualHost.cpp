#include "hosts/headless/virtualHost.h"

#include <algorithm>

namespace headless {

void VirtualHost::request(int64_t clocks) {
  ++requests;
  pc::setNow(pc::now() + clocks);
  agenda.runDue(pc::now());
  if (pc::now() >= powerOffAt) throw pc::PowerOff{};
}

// Nothing the program can see changes before `clock`, so time may jump there,
// but no further than the next action or the power-off.
void VirtualHost::idle(int64_t clock) {
  const int64_t target = std::min({clock, powerOffAt, agenda.next()});
  if (target > pc::now()) pc::setNow(target);
  agenda.runDue(pc::now());
  if (pc::now() >= powerOffAt) throw pc::PowerOff{};
}

void VirtualHost::speaker(const pc::SpeakerEvent& event) {
  if (onSpeaker) onSpeaker(event);
  if (keepSpeakerEvents) speakerEvents.push_back(event);
}

}  // namespace headless
