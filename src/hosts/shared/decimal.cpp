#include "hosts/shared/decimal.h"

namespace hosts {

bool parseDecimal(std::string_view text, int64_t lowest, int64_t highest, int64_t& value) {
  if (text.empty()) return false;
  int64_t v = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    // Stopping past `highest` keeps a long run of digits from overflowing.
    v = v * 10 + (c - '0');
    if (v > highest) return false;
  }
  if (v < lowest) return false;
  value = v;
  return true;
}

bool parseDecimal(std::string_view text, int lowest, int highest, int& value) {
  int64_t v = 0;
  if (!parseDecimal(text, int64_t{lowest}, int64_t{highest}, v)) return false;
  value = static_cast<int>(v);
  return true;
}

}  // namespace hosts
