#include "hosts/headless/virtualHost.h"

#include <algorithm>
#include <utility>

namespace headless {

void VirtualHost::at(int64_t clock, std::function<void()> action) {
  actions_.emplace(clock, std::move(action));
}

// Each due action leaves the agenda before it runs, so it may add new ones or
// throw PowerOff without being run twice.
void VirtualHost::runDueActions() {
  while (!actions_.empty() && actions_.begin()->first <= pc::now()) {
    std::function<void()> action = std::move(actions_.begin()->second);
    actions_.erase(actions_.begin());
    action();
  }
}

void VirtualHost::request(int64_t clocks) {
  ++requests;
  pc::setNow(pc::now() + clocks);
  runDueActions();
  if (pc::now() >= powerOffAt) throw pc::PowerOff{};
}

// Nothing the program can see changes before `clock`, so time may jump there,
// but no further than the next action or the power-off.
void VirtualHost::idle(int64_t clock) {
  int64_t target = std::min(clock, powerOffAt);
  if (!actions_.empty()) target = std::min(target, actions_.begin()->first);
  if (target > pc::now()) pc::setNow(target);
  runDueActions();
  if (pc::now() >= powerOffAt) throw pc::PowerOff{};
}

void VirtualHost::speaker(const pc::SpeakerEvent& event) {
  speakerEvents.push_back(event);
}

}  // namespace headless
