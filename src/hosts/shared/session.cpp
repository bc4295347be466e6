#include "hosts/shared/session.h"

#include "hosts/shared/stateLine.h"
#include "pc/host.h"

namespace hosts {

std::string Session::refusal(const Step& step) const {
  switch (step.kind) {
    case StepKind::Shot:
    case StepKind::Text:
    case StepKind::Vram:
    case StepKind::State:
      if (!output) return "the window plays keys, mouse and checks; dumps need korvelan-headless";
      break;
    default:
      break;
  }
  return "";
}

bool Session::play(const Script& script, ScriptError& error) {
  for (const Step& step : script.steps) {
    const std::string problem = refusal(step);
    if (!problem.empty()) {
      error = {step.line, problem};
      return false;
    }
  }
  std::string message;
  for (const Step& step : script.steps) add(step, message);
  return true;
}

// Each action holds its own step, so a session streamed for hours keeps only
// the steps still to come.
bool Session::add(const Step& step, std::string& message) {
  message = refusal(step);
  if (!message.empty()) return false;
  lastClock_ = step.clock;
  switch (step.kind) {
    case StepKind::Keys:
    case StepKind::Mouse:
      ++inputsLeft_;
      agenda_.at(step.clock, [this, step] { enter(step); });
      break;
    case StepKind::Check:
      agenda_.at(step.clock, [this, step] { check(step); });
      break;
    case StepKind::End:
      // What the end means is the host's: the headless run is switched off
      // there, a window's player takes over.
      ended_ = true;
      break;
    default:
      agenda_.at(step.clock, [this, step] { output(step); });
      break;
  }
  return true;
}

void Session::enter(const Step& step) {
  if (step.kind == StepKind::Mouse) pc::setMouse(step.mouseX, step.mouseY, step.mouseButtons);
  for (const KeyCode& key : step.keys) pc::pressKey(key.character, key.scanCode);
  --inputsLeft_;
  if (entered) entered(step);
}

void Session::check(const Step& step) {
  if (!checked) return;
  const std::string difference = stateDifference(step.file, stateLine());
  checked(step, difference.empty()
                    ? difference
                    : "line " + std::to_string(step.line) +
                          ": the program took another course than recorded (" + difference + ")");
}

}  // namespace hosts
