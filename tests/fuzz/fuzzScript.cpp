// Feeds arbitrary bytes to the script and recording reader, as a recording
// sent with a bug report may hold anything. Besides the sanitizers' own
// checks, it stops on a reader that breaks its word: a refusal names a line
// of the text and quotes nothing that could drive a terminal; a script it
// takes runs in time order, ends only at its end, and every key in it is one
// the recorder can name so that the reader reads it back as that key.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "hosts/shared/script.h"
#include "pc/host.h"

namespace {

void stop(const char* broken, const hosts::ScriptError& error) {
  std::fprintf(stderr, "script reader: %s (line %d: %s)\n", broken, error.line,
               error.message.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  int lines = 0;
  for (size_t i = 0; i < size; ++i) lines += text[i] == '\n';
  if (size > 0 && text.back() != '\n') ++lines;

  hosts::Script script;
  hosts::ScriptError error;
  if (!hosts::parseScript(text, script, error)) {
    if (error.line < 1 || error.line > lines) stop("a refusal names no line of the text", error);
    if (error.message.empty()) stop("a refusal says nothing", error);
    for (char c : error.message) {
      if (c < 0x20 || c > 0x7E) stop("a refusal quotes a control or non-ASCII byte", error);
    }
    return 0;
  }
  const hosts::PowerOn& powerOn = script.powerOn;
  if (powerOn.timeOfDayClocks >= pc::TICKS_PER_DAY * pc::TICK_CLOCKS)
    stop("the time of day lies beyond the day", error);
  int64_t clock = 0;
  int line = 0;
  for (size_t i = 0; i < script.steps.size(); ++i) {
    const hosts::Step& step = script.steps[i];
    if (step.clock < clock) stop("a step goes back in time", error);
    if (step.line <= line || step.line > lines) stop("a step's line is out of order", error);
    if (step.kind == hosts::StepKind::End && i + 1 != script.steps.size())
      stop("a step follows the end", error);
    clock = step.clock;
    line = step.line;
    for (const hosts::KeyCode& key : step.keys) {
      for (bool numLock : {false, true}) {
        hosts::KeyCode back;
        if (hosts::keyForName(hosts::keyWord(key, numLock), numLock, back) !=
                hosts::KeyFound::Key ||
            !(back == key))
          stop("a key does not read back as itself", error);
      }
    }
  }
  return 0;
}
