#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "flow/programFlow.h"
#include "hosts/shared/guestInput.h"
#include "hosts/shared/sessionRecorder.h"
#include "pc/host.h"
#include "pc/machine.h"
#include "rules/board.h"
#include "screen/renderer.h"
#include "screen/video.h"

namespace hosts {
namespace {

// A host that only takes what enters it; its recorder's lines tell what did.
class QuietHost : public PacedHost {
 public:
  void speaker(const pc::SpeakerEvent&) override {}

 protected:
  void pumpEvents() override {}
  bool waitForWorld(int64_t) override { return false; }
  void present() override {}
  Rect picturePlace() override { return {}; }
  void hideHostPointer(bool) override {}
};

class GuestInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::powerOn(host_, pc::MachineConfig{});
    resetProgramState();
    // A name of each test's own: the tests run side by side, and a recording
    // being written is kept beside its name until it ends.
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() /
        ("korvelan-guest-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".script");
    std::string error;
    ASSERT_TRUE(recorder_.open(path.string(), {}, error)) << error;
    recorder_.streamLine = [this](const std::string& line) { lines_.push_back(line); };
    host_.recorder = &recorder_;
    lines_.clear();
    // The EGA board of 8 x 8, where a click can land on a square.
    pc::regs.ax = pc::EGA_MODE;
    pc::interrupt(0x10);
    displayKind = DISPLAY_EGA;
    setCellGeometry(BOARD_GEOMETRY);
  }
  void TearDown() override {
    recorder_.discard();
    pc::resetMachineState();
    resetProgramState();
  }

  // What entered the machine since the last call, as the recording has it
  // (without the machine times).
  std::vector<std::string> entered() {
    std::vector<std::string> words;
    for (const std::string& line : lines_) words.push_back(line.substr(line.find(' ') + 1));
    lines_.clear();
    return words;
  }

  QuietHost host_;
  SessionRecorder recorder_;
  std::vector<std::string> lines_;
};

const SeatView BLACK_TO_MOVE{true, BLACK};
const SeatView WHITE_TO_MOVE{true, WHITE};

// Every malformed request is refused with the reason the host logs, and
// nothing of it enters, whoever's turn it is.
TEST_F(GuestInputTest, MalformedRequestsAreRefusedWithTheirReason) {
  const char* const NO_REQUEST = "neither a key nor a mouse request";
  const char* const NO_PLACE = "the pointer's place is not two numbers from 0 to 32767";
  const char* const NO_BUTTONS = "the buttons are not a number from 0 to 7";
  struct Case {
    const char* request;
    const char* reason;
  };
  const Case cases[] = {
      {"", NO_REQUEST},
      {"key", NO_REQUEST},
      {"KEY right", NO_REQUEST},
      {"keys right", NO_REQUEST},
      {" key right", NO_REQUEST},
      {"ping", NO_REQUEST},
      {"mouse", NO_REQUEST},
      {"key ", "no key of that name"},
      {"key nosuchkey", "no key of that name"},
      {"key right ", "no key of that name"},
      {"key right left", "no key of that name"},
      {"key Ctrl-1", "a key name that gives no key"},
      {"mouse ", NO_PLACE},
      {"mouse 10", NO_PLACE},
      {"mouse 10 ", NO_PLACE},
      {"mouse -1 20 1", NO_PLACE},
      {"mouse 10 32768 1", NO_PLACE},
      {"mouse +10 20 1", NO_PLACE},
      {"mouse 0x10 20 1", NO_PLACE},
      {"mouse 10  20 1", NO_PLACE},
      {"mouse 99999999999 20 1", NO_PLACE},
      {"mouse 10 20", NO_BUTTONS},
      {"mouse 10 20 8", NO_BUTTONS},
      {"mouse 10 20 -1", NO_BUTTONS},
      {"mouse 10 20 1.5", NO_BUTTONS},
      {"mouse 10 20 one", NO_BUTTONS},
      {"mouse 10 20 1 0", "more than a mouse request holds"},
  };
  GuestInput guest;
  for (const SeatView& view : {BLACK_TO_MOVE, WHITE_TO_MOVE}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string("\"") + c.request + "\", side to move " +
                   std::to_string(view.sideToMove));
      std::string reason = "stale";
      EXPECT_EQ(guest.enter(host_, c.request, view, reason), GuestVerdict::Refused);
      EXPECT_EQ(reason, c.reason);
      EXPECT_TRUE(entered().empty());
    }
  }
}

// The program asks the mouse driver where the mouse is, as it does in its polls.
void programReadsTheMouse() {
  for (int i = 0; i < 2; ++i) {
    pc::regs.ax = 3;
    pc::interrupt(0x33);
  }
}

// Well-formed requests enter on Black's turn as they are; on White's turn
// the seat rules leave them out, with no reason to log. A click's release
// enters at the click's own place, whoever's turn it has become, once the
// program has seen the click.
TEST_F(GuestInputTest, WellFormedRequestsEnterUnderTheSeatRules) {
  int16_t squareX = -1;
  int16_t squareY = -1;
  for (int16_t y = 0; y < 350 && squareX < 0; ++y) {
    for (int16_t x = 0; x < 640 && squareX < 0; ++x) {
      if (mouseToSquare(x, y) != 0) {
        squareX = x;
        squareY = y;
      }
    }
  }
  ASSERT_GE(squareX, 0) << "no square of the board under any pointer place";
  const std::string square = std::to_string(squareX) + " " + std::to_string(squareY);
  const std::string elsewhere = std::to_string(squareX + 7) + " " + std::to_string(squareY + 3);
  struct Case {
    std::string request;
    SeatView view;
    GuestVerdict verdict;
    std::string enters;  // as the recording writes it; empty for nothing
  };
  const Case cases[] = {
      {"key right", BLACK_TO_MOVE, GuestVerdict::Entered, "key right"},
      {"key enter", BLACK_TO_MOVE, GuestVerdict::Entered, "key enter"},
      {"key right", WHITE_TO_MOVE, GuestVerdict::LeftOut, ""},
      {"key f5", BLACK_TO_MOVE, GuestVerdict::LeftOut, ""},
      {"key esc", BLACK_TO_MOVE, GuestVerdict::LeftOut, ""},
      {"mouse " + square + " 1", WHITE_TO_MOVE, GuestVerdict::LeftOut, ""},
      {"mouse 639 349 1", BLACK_TO_MOVE, GuestVerdict::LeftOut, ""},  // beside the board
      {"mouse " + square + " 2", BLACK_TO_MOVE, GuestVerdict::LeftOut, ""},
      {"mouse " + square + " 1", BLACK_TO_MOVE, GuestVerdict::Entered, "mouse " + square + " 1"},
      {"mouse " + elsewhere + " 0", WHITE_TO_MOVE, GuestVerdict::Entered, "mouse " + square + " 0"},
  };
  GuestInput guest;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request + ", side to move " + std::to_string(c.view.sideToMove));
    std::string reason = "stale";
    EXPECT_EQ(guest.enter(host_, c.request, c.view, reason), c.verdict);
    EXPECT_EQ(reason, "");
    programReadsTheMouse();
    const std::vector<std::string> words = entered();
    EXPECT_EQ(words,
              c.enters.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.enters});
  }
}

}  // namespace
}  // namespace hosts
