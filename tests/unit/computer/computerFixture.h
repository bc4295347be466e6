// A switched-on machine in EGA graphics with a fresh default game, White to
// move, and the screen read back as text; every global is restored afterwards.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "computer/computerTurn.h"
#include "computer/moveChoice.h"
#include "devices/retrace.h"
#include "devices/speaker.h"
#include "hosts/headless/virtualHost.h"
#include "pc/host.h"
#include "rules/board.h"
#include "rules/moveRule.h"
#include "rules/random.h"
#include "screen/renderer.h"
#include "screen/video.h"
#include "unit/rules/boardText.h"

class ComputerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host.keepSpeakerEvents = true;
    pc::powerOn(host, pc::MachineConfig{});
    displayKind = 1;
    setCellGeometry(BOARD_GEOMETRY);
    enterGraphicsMode();
    selectTextColour(14);
    boardText::newGame(8);
    redrawBoard();
  }
  void TearDown() override {
    resetComputerTurnState();
    resetMoveChoiceState();
    resetMoveRuleState();
    resetBoardState();
    resetRandom();
    resetRendererState();
    resetVideoState();
    resetRetraceState();
    resetSpeakerState();
    pc::resetMachineState();
  }

  // Row 1-25 from column 60 on, as the eye reads it, without trailing blanks.
  static std::string panelRow(int row) {
    static char text[pc::SCREEN_TEXT_CAPACITY];
    pc::screenText(text, sizeof text);
    const std::string all(text);
    size_t start = 0;
    for (int r = 1; r < row; ++r) start = all.find('\n', start) + 1;
    std::string line = all.substr(start, all.find('\n', start) - start);
    // Skip 59 characters, each one UTF-8 lead byte and its continuation bytes.
    size_t at = 0;
    for (int skipped = 0; at < line.size(); ++at) {
      if ((static_cast<unsigned char>(line[at]) & 0xC0) != 0x80 && skipped++ == 59) break;
    }
    line = line.substr(at);
    return line.erase(line.find_last_not_of(' ') + 1);
  }

  // The square name the program prints, "D3".
  static std::string squareName(int column, int row) {
    return std::string(1, static_cast<char>('A' + column - 1)) + std::to_string(row);
  }

  headless::VirtualHost host;
};
