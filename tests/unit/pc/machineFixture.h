// A powered machine on a tiny host whose time moves by the cost of each
// request, and the handful of BIOS and DOS calls the tests make.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "pc/host.h"
#include "pc/machine.h"

class TestHost : public pc::Host {
 public:
  void request(int64_t clocks) override { pc::setNow(pc::now() + clocks); }
  // Records the clock the machine would sleep until and, while jumpOnIdle is true, moves time
  // straight there, so a wait costs no real time. With it false the clock stands still until the
  // test moves it.
  void idle(int64_t clock) override {
    idleCalls.push_back(clock);
    if (jumpOnIdle) pc::setNow(clock);
  }
  void speaker(const pc::SpeakerEvent& event) override { events.push_back(event); }

  bool jumpOnIdle = true;
  std::vector<int64_t> idleCalls;
  std::vector<pc::SpeakerEvent> events;
};

class MachineTest : public ::testing::Test {
 protected:
  void SetUp() override { pc::powerOn(host, config); }
  void TearDown() override { pc::resetMachineState(); }
  // Powers on again with another configuration.
  void restart(const pc::MachineConfig& newConfig) {
    config = newConfig;
    // Replacing the host first empties its recorded events and idle calls and sets jumpOnIdle back
    // to true.
    host = TestHost{};
    pc::powerOn(host, config);
  }

  static void setMode(uint8_t mode) {
    pc::regs.ax = mode;
    pc::interrupt(0x10);
  }
  // 0-based, as the BIOS counts.
  static void moveCursor(int column, int row) {
    pc::regs.ax = 0x0200;
    // Row in DH and column in DL: column 4, row 2 gives 0204h.
    pc::regs.dx = static_cast<uint16_t>(row << 8 | column);
    pc::interrupt(0x10);
  }
  static void teletype(const std::string& text, uint8_t colour = 15) {
    for (char c : text) {
      // The cast to uint8_t matters where char is signed: 82h would otherwise extend to FF82h and
      // overwrite the 0Eh function number in AH.
      pc::regs.ax = static_cast<uint16_t>(0x0E00 | static_cast<uint8_t>(c));
      pc::setLowByte(pc::regs.bx, colour);
      pc::interrupt(0x10);
    }
  }
  static uint8_t readKey() {
    pc::regs.ax = 0x0600;
    pc::regs.dx = 0x00FF;
    pc::interrupt(0x21);
    return pc::lowByte(pc::regs.ax);
  }
  static void mouseCall(uint16_t function) {
    pc::regs.ax = function;
    pc::interrupt(0x33);
  }
  static uint8_t cellCharacter(int column, int row) {
    return pc::peekByte(0xB800, static_cast<uint16_t>((row * 80 + column) * 2));
  }
  static uint8_t cellAttribute(int column, int row) {
    return pc::peekByte(0xB800, static_cast<uint16_t>((row * 80 + column) * 2 + 1));
  }
  static std::string screen() {
    static char text[pc::SCREEN_TEXT_CAPACITY];
    pc::screenText(text, sizeof text);
    return text;
  }
  // Row `row` (0-based) of the screen text.
  static std::string screenLine(int row) {
    std::string all = screen();
    size_t start = 0;
    // Each search steps past one line end. `row` must exist: a failed search gives npos, and
    // adding 1 turns that into 0, the first row again.
    for (int r = 0; r < row; ++r) start = all.find('\n', start) + 1;
    return all.substr(start, all.find('\n', start) - start);
  }

  TestHost host;
  pc::MachineConfig config;
};
