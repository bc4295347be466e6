// The deterministic host: virtual time advanced by a fixed cost for each
// request, idle polling skipped to the next change, timed actions, and
// everything the speaker did handed on as it happens (and kept on request).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "hosts/shared/agenda.h"
#include "pc/host.h"

namespace headless {

class VirtualHost : public pc::Host {
 public:
  void request(int64_t clocks) override;
  void idle(int64_t clock) override;
  void speaker(const pc::SpeakerEvent& event) override;

  // Runs `action` once the machine's time reaches `clock` (see hosts::Agenda).
  void at(int64_t clock, std::function<void()> action) { agenda.at(clock, std::move(action)); }
  // Actions still waiting for their time.
  size_t pendingActions() const { return agenda.pending(); }

  // What happens when: keys, mouse moves, dumps.
  hosts::Agenda agenda;
  // The machine is switched off at the first request at or after this time.
  int64_t powerOffAt = INT64_MAX;

  // Each speaker change as it happens, when set (the speaker log).
  std::function<void(const pc::SpeakerEvent&)> onSpeaker;
  // Every speaker change of the run, kept only when asked for: a long run
  // makes hundreds of thousands.
  bool keepSpeakerEvents = false;
  std::vector<pc::SpeakerEvent> speakerEvents;
  uint64_t requests = 0;
};

}  // namespace headless
