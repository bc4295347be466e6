// The deterministic host: virtual time advanced by a fixed cost for each
// request, idle polling skipped to the next change, timed actions, and a
// record of everything the speaker did.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "pc/host.h"

namespace headless {

class VirtualHost : public pc::Host {
 public:
  void request(int64_t clocks) override;
  void idle(int64_t clock) override;
  void speaker(const pc::SpeakerEvent& event) override;

  // Runs `action` once the machine's time reaches `clock` (actions due at the
  // same time run in the order they were added). An action may throw
  // pc::PowerOff to end the run.
  void at(int64_t clock, std::function<void()> action);
  // The machine is switched off at the first request at or after this time.
  int64_t powerOffAt = INT64_MAX;

  // Actions still waiting for their time.
  size_t pendingActions() const { return actions_.size(); }

  std::vector<pc::SpeakerEvent> speakerEvents;
  uint64_t requests = 0;

 private:
  void runDueActions();
  // Equal clocks keep their order of insertion.
  std::multimap<int64_t, std::function<void()>> actions_;
};

}  // namespace headless
