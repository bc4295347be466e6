// Things to do at given machine times: the keys and mouse moves of a script or
// a recording, the dumps of a headless run. Each host runs what is due at its
// request boundaries, so the same agenda gives the same run on every host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>

namespace hosts {

class Agenda {
 public:
  // Runs `action` once the machine's time reaches `clock`; actions due at the
  // same time run in the order they were added. An action may throw
  // pc::PowerOff to end the run.
  void at(int64_t clock, std::function<void()> action);
  // Runs every action due at `now`, in order.
  void runDue(int64_t now);
  // The time of the next action, INT64_MAX when none is left.
  int64_t next() const;
  size_t pending() const { return actions_.size(); }

 private:
  // Equal clocks keep their order of insertion.
  std::multimap<int64_t, std::function<void()>> actions_;
};

}  // namespace hosts
