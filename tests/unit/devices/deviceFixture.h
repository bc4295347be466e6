// A switched-on machine on the virtual host, with the machine times of its
// ticks and frames and the speaker's sounds read back from the host's log;
// the retrace and speaker globals are restored afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "devices/retrace.h"
#include "devices/speaker.h"
#include "hosts/headless/virtualHost.h"
#include "pc/host.h"
#include "pc/machine.h"

constexpr int64_t TICK = pc::TICK_CLOCKS;
constexpr int64_t DAY = pc::TICKS_PER_DAY * pc::TICK_CLOCKS;
// The few requests a wait makes after its condition is met.
constexpr int64_t SLACK = 200;

inline int64_t frameStart(int64_t frame) {
  return frame * pc::CLOCK_HZ / pc::FRAMES_PER_SECOND;
}

inline int64_t nextFrameStart(int64_t clock) {
  int64_t frame = clock * pc::FRAMES_PER_SECOND / pc::CLOCK_HZ;
  while (frameStart(frame) <= clock) ++frame;
  return frameStart(frame);
}

// A stretch of the speaker sounding one divisor.
struct Sound {
  uint16_t divisor;
  int64_t start;
  int64_t end;
};

inline std::vector<Sound> soundsOf(const std::vector<pc::SpeakerEvent>& events) {
  std::vector<Sound> sounds;
  for (size_t i = 0; i < events.size(); ++i) {
    if (!events[i].on) continue;
    int64_t end = i + 1 < events.size() ? events[i + 1].clock : INT64_MAX;
    sounds.push_back({events[i].divisor, events[i].clock, end});
  }
  return sounds;
}

class DeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host.keepSpeakerEvents = true;
    pc::powerOn(host, pc::MachineConfig{});
  }
  void TearDown() override {
    resetRetraceState();
    resetSpeakerState();
  }

  void powerOn(const pc::MachineConfig& config) {
    host = headless::VirtualHost{};
    host.keepSpeakerEvents = true;
    pc::powerOn(host, config);
  }
  // A wait that never ends powers the machine off instead of hanging the test.
  void guard(int64_t clocks) { host.powerOffAt = pc::now() + clocks; }

  headless::VirtualHost host;
};
