// Whole decimal numbers as scripts, options and the settings file write them:
// digits only, with no sign, space or other character around them.
#pragma once

#include <cstdint>
#include <string_view>

namespace hosts {

// The number `text` writes, when it is one from `lowest` to `highest`; false,
// with `value` as it was, otherwise (however many digits it has). `highest`
// stays below INT64_MAX / 10.
bool parseDecimal(std::string_view text, int64_t lowest, int64_t highest, int64_t& value);
bool parseDecimal(std::string_view text, int lowest, int highest, int& value);

}  // namespace hosts
