#include "hosts/shared/agenda.h"

#include <utility>

namespace hosts {

void Agenda::at(int64_t clock, std::function<void()> action) {
  actions_.emplace(clock, std::move(action));
}

// Each due action leaves the agenda before it runs, so it may add new ones or
// throw PowerOff without being run twice.
void Agenda::runDue(int64_t now) {
  while (!actions_.empty() && actions_.begin()->first <= now) {
    std::function<void()> action = std::move(actions_.begin()->second);
    actions_.erase(actions_.begin());
    action();
  }
}

int64_t Agenda::next() const {
  return actions_.empty() ? INT64_MAX : actions_.begin()->first;
}

}  // namespace hosts
