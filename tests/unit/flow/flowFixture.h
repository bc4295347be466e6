// A switched-on machine with every game global at its power-on value, keys
// typed ahead into the BIOS buffer, and the screen read back as text.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>

#include "flow/programFlow.h"
#include "hosts/headless/virtualHost.h"
#include "pc/host.h"

struct Key {
  uint8_t character;
  uint8_t scanCode;
};
// Extended keys arrive as 0 and then their scan code.
constexpr Key F4{0, 62};
constexpr Key F5{0, 63};
constexpr Key F9{0, 67};
constexpr Key ESC{27, 1};
constexpr Key CR{13, 28};
constexpr Key CTRL_C{3, 46};

inline Key keyOf(char c) {
  return Key{static_cast<uint8_t>(c), 0};
}

class FlowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetProgramState();
    host.keepSpeakerEvents = true;
    pc::powerOn(host, pc::MachineConfig{});
    // A screen that never returns is cut off instead of hanging the test.
    host.powerOffAt = 600 * pc::CLOCK_HZ;
  }
  void TearDown() override { resetProgramState(); }

  static void type(std::initializer_list<Key> keys) {
    for (const Key& key : keys) pc::pressKey(key.character, key.scanCode);
  }
  static void type(const std::string& text) {
    for (char c : text) type({keyOf(c)});
  }

  // Runs a screen until it returns; false when the machine had to be
  // switched off because it never did.
  static bool returns(const std::function<void()>& screen) {
    try {
      screen();
      return true;
    } catch (const pc::PowerOff&) {
      return false;
    }
  }

  // Row 1-25 as the eye reads it.
  static std::string screenRow(int row) {
    static char text[pc::SCREEN_TEXT_CAPACITY];
    pc::screenText(text, sizeof text);
    const std::string all(text);
    size_t start = 0;
    for (int r = 1; r < row; ++r) start = all.find('\n', start) + 1;
    return all.substr(start, all.find('\n', start) - start);
  }
  // Columns first..last (1-based) of a row; a column may take several bytes
  // of UTF-8 (the board beside the panel, the pound sign).
  static std::string screenText(int row, int first, int last) {
    const std::string line = screenRow(row);
    std::string out;
    int column = 1;
    for (size_t i = 0; i < line.size(); ++column) {
      size_t length = 1;
      while (i + length < line.size() && (static_cast<uint8_t>(line[i + length]) & 0xC0) == 0x80)
        ++length;
      if (column >= first && column <= last) out += line.substr(i, length);
      i += length;
    }
    return out;
  }

  headless::VirtualHost host;
};
