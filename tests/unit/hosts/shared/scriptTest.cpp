/*
 * Checks how script text becomes timed steps and how key names become key codes and back.
 * parseScript takes a whole text and gives power-on conditions plus a list of steps, or the line
 * and message of the first fault. ScriptReader takes the same lines one at a time and carries the
 * last time, the NumLock state and the line count from call to call. Most tests are tables or
 * literal scripts whose expected clocks, keys and line numbers are worked out beside them, so an
 * edit to a script moves the numbers checked below it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/shared/script.h"
#include "pc/host.h"

namespace hosts {
namespace {

constexpr int64_t msClock(int64_t ms) {
  // Multiplies before dividing to keep the fraction until the end, then cuts it off. This agrees
  // with rounding to the nearest clock period as long as the fraction left is below a half.
  return ms * pc::CLOCK_HZ / 1000;
}

// One key name and what it must give under a NumLock state. The character and scan code are
// compared only when the lookup reports Key, so they are plain zeros in the other rows.
struct KeyCase {
  const char* name;
  bool numLock;
  KeyFound result;
  int character;
  int scanCode;
};

TEST(KeyNames, GiveWhatAPcKeyboardGives) {
  using enum KeyFound;
  // Keys without a character give 0 and are told apart by scan code. Ctrl with a letter gives its
  // place in the alphabet, so Ctrl-C is 3. Shifted function keys count on from 84, which makes
  // Shift-F3 86. With both Ctrl and Alt held, Alt decides: Ctrl-Alt-F1 gives 0x68, nine below
  // Alt-F10 at 0x71. Nothing means a known name whose combination yields no key, Unknown a name
  // that cannot be read.
  const KeyCase cases[] = {
      {"a", true, Key, 'a', 0x1E},
      {"A", true, Key, 'A', 0x1E},
      {"!", true, Key, '!', 0x02},
      {";", true, Key, ';', 0x27},
      {"?", true, Key, '?', 0x35},
      {"+", true, Key, '+', 0x0D},
      {"Enter", true, Key, 13, 0x1C},
      {"enter", true, Key, 13, 0x1C},
      {"Esc", true, Key, 27, 0x01},
      {"Space", true, Key, 32, 0x39},
      {"Backspace", true, Key, 8, 0x0E},
      {"Tab", true, Key, 9, 0x0F},
      {"Up", true, Key, 0, 0x48},
      {"Down", true, Key, 0, 0x50},
      {"Left", true, Key, 0, 0x4B},
      {"Right", true, Key, 0, 0x4D},
      {"Home", true, Key, 0, 0x47},
      {"End", true, Key, 0, 0x4F},
      {"PgUp", true, Key, 0, 0x49},
      {"PgDn", true, Key, 0, 0x51},
      {"Ins", true, Key, 0, 0x52},
      {"Del", true, Key, 0, 0x53},
      {"F1", true, Key, 0, 59},
      {"F10", true, Key, 0, 68},
      {"Shift-F3", true, Key, 0, 86},
      {"Shift-F10", true, Key, 0, 0x5D},
      {"Ctrl-F1", true, Key, 0, 0x5E},
      {"Alt-F10", true, Key, 0, 0x71},
      {"Ctrl-C", true, Key, 3, 0x2E},
      {"Ctrl-a", true, Key, 1, 0x1E},
      {"Ctrl-Z", true, Key, 26, 0x2C},
      {"Alt-D", true, Key, 0, 32},
      {"Shift-q", true, Key, 'Q', 0x10},
      {"KP0", true, Key, '0', 0x52},
      {"KP5", true, Key, '5', 0x4C},
      {"KP7", true, Key, '7', 0x47},
      {"KP.", true, Key, '.', 0x53},
      {"KP8", false, Key, 0, 0x48},
      {"KP1", false, Key, 0, 0x4F},
      {"KP.", false, Key, 0, 0x53},
      {"KP5", false, Key, 0, 0x4C},
      {"KP+", false, Key, '+', 0x4E},
      {"KP-", true, Key, '-', 0x4A},
      {"KP*", true, Key, '*', 0x37},
      {"KP/", true, Key, '/', 0x35},
      {"KPEnter", true, Key, 13, 0x1C},
      // The enhanced keyboard's combinations, any modifier before any key.
      {"F11", true, Key, 0, 0x85},
      {"Shift-F12", true, Key, 0, 0x88},
      {"Ctrl-KP7", true, Key, 0, 0x77},
      {"Ctrl-KP-", true, Key, 0, 0x8E},
      {"Alt-KP/", true, Key, 0, 0xA4},
      {"Alt-KPEnter", true, Key, 0, 0xA6},
      {"Alt-Esc", true, Key, 0, 0x01},
      {"Alt-Backspace", true, Key, 0, 0x0E},
      {"Ctrl-Tab", true, Key, 0, 0x94},
      {"Shift-Tab", true, Key, 0, 0x0F},
      {"Ctrl-Up", true, Key, 0, 0x8D},
      {"Alt-Left", true, Key, 0, 0x9B},
      {"Alt-;", true, Key, 0, 0x27},
      {"Ctrl-[", true, Key, 27, 0x1A},
      {"Alt-Enter", true, Key, 0, 0x1C},
      {"Ctrl-PrtSc", true, Key, 0, 0x72},
      {"Ctrl-Alt-F1", true, Key, 0, 0x68},
      {"PrtSc", true, Nothing, 0, 0},
      {"Alt-KP6", true, Nothing, 0, 0},
      {"Ctrl-1", true, Nothing, 0, 0},
      {"Foo", true, Unknown, 0, 0},
      {"Ctrl-Ctrl-C", true, Unknown, 0, 0},
      {"F0", true, Unknown, 0, 0},
      {"F13", true, Unknown, 0, 0},
      {"Ctrl-", true, Unknown, 0, 0},
      {"Shift-", true, Unknown, 0, 0},
      {"KP", true, Unknown, 0, 0},
      {"KPx", true, Unknown, 0, 0},
      {" ", true, Unknown, 0, 0},
      {"\x01", true, Unknown, 0, 0},
  };
  for (const KeyCase& c : cases) {
    // Starts with values that no row expects, so a lookup that reports Key without filling in the
    // code fails.
    KeyCode key{0xEE, 0xEE};
    const KeyFound result = keyForName(c.name, c.numLock, key);
    EXPECT_EQ(result, c.result) << c.name << " numlock " << c.numLock;
    if (result == KeyFound::Key) {
      EXPECT_EQ(key.character, c.character) << c.name;
      EXPECT_EQ(key.scanCode, c.scanCode) << c.name;
    }
  }
}

TEST(Script, ReadsTimesActionsAndArguments) {
  // Mixes absolute times, relative times, a fraction, both line endings, leading blanks and
  // comments. A relative time counts from the timed line before it, including a numlock line.
  const char* text =
      "# a comment, then a blank line\n"
      "\n"
      "100 key a Enter\n"
      "+50 type Hi !\r\n"
      "  +0 mouse 320 100 3\n"
      "1000.5 mouse 0 7\n"
      "1000.5 numlock off\n"
      "1001 key KP8 KP5 KP2\n"
      "+1 numlock on\n"
      "+0 key KP8\n"
      "2000 shot menu/first.png\n"
      "2000 text screen dump.txt  \n"
      "2000 vram menu.vram\n"
      "3000 state\n"
      "3000 end\n"
      "# comments may follow the end\n";
  Script script;
  ScriptError error;
  ASSERT_TRUE(parseScript(text, script, error)) << error.line << ": " << error.message;
  // Thirteen timed lines give eleven steps, because the two numlock lines only change how later
  // keypad names are read.
  ASSERT_EQ(script.steps.size(), 11u);
  const std::vector<Step>& s = script.steps;

  // Lines count from 1, with comments and blank lines included.
  EXPECT_EQ(s[0].line, 3);
  EXPECT_EQ(s[0].clock, msClock(100));
  EXPECT_EQ(s[0].kind, StepKind::Keys);
  EXPECT_EQ(s[0].keys, (std::vector<KeyCode>{{'a', 0x1E}, {13, 0x1C}}));

  EXPECT_EQ(s[1].clock, msClock(150));
  // The blank between the words is typed as a key, while the carriage return before the line end
  // is not.
  EXPECT_EQ(s[1].keys, (std::vector<KeyCode>{{'H', 0x23}, {'i', 0x17}, {' ', 0x39}, {'!', 0x02}}));

  EXPECT_EQ(s[2].clock, msClock(150));
  EXPECT_EQ(s[2].kind, StepKind::Mouse);
  EXPECT_EQ(s[2].mouseX, 320);
  EXPECT_EQ(s[2].mouseY, 100);
  EXPECT_EQ(s[2].mouseButtons, 3);

  // A fractional time goes through whole microseconds, 1000.5 ms being 1000500, and adding 500000
  // before the division rounds to the nearest clock period.
  EXPECT_EQ(s[3].clock, (1000500 * pc::CLOCK_HZ + 500000) / 1000000);
  // The line gives only X and Y, and missing buttons mean none pressed.
  EXPECT_EQ(s[3].mouseButtons, 0);

  // NumLock is no step of its own; it changes what the keypad gives.
  EXPECT_EQ(s[4].line, 8);
  EXPECT_EQ(s[4].keys, (std::vector<KeyCode>{{0, 0x48}, {0, 0x4C}, {0, 0x50}}));
  // The numlock line at +1 moves the time from 1001 to 1002 ms, and the +0 after it stays there.
  EXPECT_EQ(s[5].clock, msClock(1002));
  EXPECT_EQ(s[5].keys, (std::vector<KeyCode>{{'8', 0x48}}));

  EXPECT_EQ(s[6].kind, StepKind::Shot);
  EXPECT_EQ(s[6].file, "menu/first.png");
  EXPECT_EQ(s[7].kind, StepKind::Text);
  // Blanks inside a file name are kept, those at the end of the line are dropped.
  EXPECT_EQ(s[7].file, "screen dump.txt");
  EXPECT_EQ(s[8].kind, StepKind::Vram);
  EXPECT_EQ(s[9].kind, StepKind::State);
  EXPECT_EQ(s[10].kind, StepKind::End);
  EXPECT_EQ(s[10].clock, msClock(3000));
}

TEST(Script, TypeTakesTheRestOfTheLineBlanksIncluded) {
  Script script;
  ScriptError error;
  // One blank ends the word type and the rest is typed, so of the two blanks before x the second
  // is a key, and so is the one after it. File names, in contrast, lose their trailing blanks.
  ASSERT_TRUE(parseScript("0 type  x \n", script, error)) << error.message;
  EXPECT_EQ(script.steps[0].keys, (std::vector<KeyCode>{{' ', 0x39}, {'x', 0x2D}, {' ', 0x39}}));
}

// The text and message are std::string rather than char pointers because some rows are put
// together from repeated characters.
struct ErrorCase {
  std::string text;
  int line;
  std::string message;  // a part of the message
};

TEST(Script, EveryFaultStopsWithItsLineNumber) {
  const ErrorCase cases[] = {
      {"10 key a\n5 key b\n", 2, "time goes backwards: '5' after 10.000 ms"},
      {"abc key a\n", 1, "bad time 'abc'"},
      {"+ key a\n", 1, "bad time '+'"},
      {"-5 key a\n", 1, "bad time '-5'"},
      {"1.2345 key a\n", 1, "bad time"},
      {"1. key a\n", 1, "bad time"},
      {"99999999999999 key a\n", 1, "bad time"},
      {"# ok\n10\n", 2, "missing action"},
      {"10 jump\n", 1, "unknown action 'jump'"},
      {"10 Key a\n", 1, "unknown action 'Key'"},
      {"10 key a Foo b\n", 1, "unknown key name 'Foo'"},
      {"10 key\n", 1, "key: missing key name"},
      {"10 type\n", 1, "type: missing text"},
      {"10 type caf\xC3\xA9\n", 1, "type: character C3h is not on the keyboard"},
      {"10 mouse 1\n", 1, "mouse: missing Y"},
      {"10 mouse\n", 1, "mouse: missing X"},
      {"10 mouse x 2\n", 1, "mouse: bad number 'x' for X"},
      {"10 mouse -1 2\n", 1, "mouse: bad number '-1' for X"},
      {"10 mouse 1 2 8\n", 1, "mouse: bad number '8' for buttons"},
      {"10 mouse 1 2 3 4\n", 1, "mouse: too many arguments"},
      {"10 numlock\n", 1, "numlock: missing on or off"},
      {"10 numlock maybe\n", 1, "numlock: 'maybe' is not on or off"},
      {"10 shot\n", 1, "shot: missing file name"},
      {"10 vram   \n", 1, "vram: missing file name"},
      {"10 state now\n", 1, "state: takes no argument"},
      {"10 end\n\n20 key a\n", 3, "'end' must be the last line"},
      {"@12 key a\n@11 key b\n", 2, "time goes backwards: '@11' after @12"},
      {"@ key a\n", 1, "bad time '@'"},
      {"@1x key a\n", 1, "bad time '@1x'"},
      {"10 key 4h:10h\n", 1, "unknown key name '4h:10h'"},
      {"10 key 4Gh:10h\n", 1, "unknown key name '4Gh:10h'"},
      {"10 check\n", 1, "check: missing the state"},
      {"retrace maybe\n", 1, "retrace: 'maybe' is not on or off"},
      {"mouse off\nmouse on\n", 2, "mouse given twice"},
      {"time-of-day 24:00:00\n", 1, "time-of-day takes HH:MM:SS or @clock"},
      {"time-of-day @103090749440\n", 1, "time-of-day takes"},
      {"time-of-day 1:00:00\n", 1, "time-of-day takes"},
      {"10 key a\nretrace off\n", 2, "header line 'retrace' after the first timed line"},
      // A quoted word cannot drive the terminal, nor fill it.
      {"10 \x1B]0;title\x07 a\n", 1, "unknown action '\\x1B]0;title\\x07'"},
      {"10 key " + std::string(500, 'x') + "\n", 1,
       "unknown key name '" + std::string(60, 'x') + "...'"},
      {"10 key a\n\xEF\xBB\xBF"
       "20 key b\n",
       2, "bad time '\\xEF\\xBB\\xBF20'"},
  };
  for (const ErrorCase& c : cases) {
    Script script;
    ScriptError error;
    EXPECT_FALSE(parseScript(c.text, script, error)) << c.text;
    EXPECT_EQ(error.line, c.line) << c.text;
    // Looks for a part of the message, so a row can name just the words that matter.
    EXPECT_NE(error.message.find(c.message), std::string::npos)
        << c.text << " gave: " << error.message;
  }
}

// A recording: the machine's power-on conditions, then lines at exact clock
// periods, keys as they stood, and the state check at the end.
TEST(Script, ReadsARecording) {
  // Header lines carry no time and must come before the first timed one. The word mouse is a
  // header with on or off and an action after a time.
  const char* text =
      "# recorded\n"
      "time-of-day @51539607552\n"
      "retrace off\n"
      "mouse on\n"
      "@1 mouse 320 100 0\n"
      "@42268 key e 40h:10h\n"
      "+1 key a\n"
      "@42268000 check {\"timeMs\":1}\n"
      "@42268000 end\n";
  Script script;
  ScriptError error;
  ASSERT_TRUE(parseScript(text, script, error)) << error.line << ": " << error.message;
  // This count needs more than 32 bits, so the field and the parsing must be 64 bits wide.
  EXPECT_EQ(script.powerOn.timeOfDayClocks, 51539607552);
  EXPECT_EQ(script.powerOn.retrace, OnOff::Off);
  EXPECT_EQ(script.powerOn.mouse, OnOff::On);
  ASSERT_EQ(script.steps.size(), 5u);
  EXPECT_EQ(script.steps[0].clock, 1);
  EXPECT_EQ(script.steps[1].clock, 42268);
  // The second key is given as character and scan code in hex, 40h being the character @. This
  // form can state pairs that have no key name.
  EXPECT_EQ(script.steps[1].keys, (std::vector<KeyCode>{{'e', 0x12}, {'@', 0x10}}));
  // A relative time after an exact one counts from that time's microsecond.
  EXPECT_EQ(
      script.steps[2].clock,
      clockOfMicroseconds((42268 * int64_t{1000000} + pc::CLOCK_HZ / 2) / pc::CLOCK_HZ + 1000));
  // A check step keeps its argument, the expected state as text, in the field that holds the file
  // name for dumps.
  EXPECT_EQ(script.steps[3].kind, StepKind::Check);
  EXPECT_EQ(script.steps[3].file, "{\"timeMs\":1}");

  // The same script object is parsed into again, and retrace must be Unset afterwards: conditions
  // from the first text may not linger. A text with headers alone is accepted. 23:59:59 is 23 *
  // 3600 + 59 * 60 + 59 = 86399 seconds.
  ASSERT_TRUE(parseScript("time-of-day 23:59:59\n", script, error)) << error.message;
  EXPECT_EQ(script.powerOn.timeOfDayClocks, clocksOfTimeOfDay(86399));
  EXPECT_LT(clocksOfTimeOfDay(86399), pc::TICKS_PER_DAY * pc::TICK_CLOCKS);
  EXPECT_EQ(script.powerOn.retrace, OnOff::Unset);
}

// Every key the keyboard can give is written with a name that reads back as
// exactly that key, with NumLock either way.
TEST(KeyNames, EveryKeyIsWrittenAsANameThatReadsBack) {
  for (bool numLock : {true, false}) {
    for (int character = 0; character < 256; ++character) {
      // All 256 characters are paired with 14 scan codes under both NumLock states, 7168 keys in
      // all, many of which no key produces. The name is read with the NumLock state it was written
      // for, since a keypad name gives different keys under each.
      for (int scanCode :
           {0x00, 0x01, 0x0F, 0x10, 0x1C, 0x1E, 0x39, 0x3B, 0x47, 0x4C, 0x53, 0x68, 0x71, 0x84}) {
        const KeyCode key{static_cast<uint8_t>(character), static_cast<uint8_t>(scanCode)};
        const std::string name = keyWord(key, numLock);
        KeyCode read;
        ASSERT_EQ(keyForName(name, numLock, read), KeyFound::Key) << name;
        EXPECT_EQ(read, key) << name;
      }
    }
  }
  EXPECT_EQ(keyWord({'a', 0x1E}, true), "a");
  EXPECT_EQ(keyWord({13, 0x1C}, true), "enter");
  EXPECT_EQ(keyWord({0, 0x3B}, true), "f1");
  // Scan code 0x48 alone does not settle the name: with the character 8 it is the keypad digit,
  // with character 0 the arrow.
  EXPECT_EQ(keyWord({'8', 0x48}, true), "kp8");
  EXPECT_EQ(keyWord({0, 0x48}, false), "up");
  // A pair that fits no named key falls back to the hex form.
  EXPECT_EQ(keyWord({'@', 0x10}, true), "40h:10h");
  EXPECT_EQ(keyWord({0, 0x0F}, true), "shift-tab");
  // Ctrl-KP7 reads as this same key, so the name written need not be the one the key was first
  // given by. Only the key itself has to survive.
  EXPECT_EQ(keyWord({0, 0x77}, true), "ctrl-home");
  EXPECT_EQ(keyWord({0, 0x27}, true), "alt-;");
  EXPECT_EQ(keyWord({0, 0x85}, true), "f11");
}

TEST(Script, AByteOrderMarkMayStartIt) {
  Script script;
  ScriptError error;
  // The mark is skipped at the very start of the text only; the fault table has one at a later
  // line, where it makes a bad time.
  ASSERT_TRUE(parseScript("\xEF\xBB\xBFretrace off\n10 key a\n", script, error)) << error.message;
  EXPECT_EQ(script.powerOn.retrace, OnOff::Off);
  EXPECT_EQ(script.steps.size(), 1u);
}

TEST(Script, MillisecondsPrintWithThreeDecimals) {
  EXPECT_EQ(millisecondsText(0), "0.000");
  EXPECT_EQ(millisecondsText(1), "0.001");  // 0.838 microseconds rounds up
  EXPECT_EQ(millisecondsText(pc::CLOCK_HZ), "1000.000");
  EXPECT_EQ(millisecondsText(clockOfMicroseconds(1000500)), "1000.500");
  EXPECT_EQ(millisecondsText(clockOfMicroseconds(86400000000LL)), "86400000.000");
  // Every script time prints back as written, though a clock period is 0.84 microseconds.
  for (int64_t us = 6299990; us <= 6300010; ++us)
    EXPECT_EQ(millisecondsText(clockOfMicroseconds(us)),
              std::to_string(us / 1000) + "." + std::to_string(1000 + us % 1000).substr(1));
}

}  // namespace
}  // namespace hosts

// A stream is read a line at a time; a refused line leaves the reader as it
// was, so the next good line still reads against the ones before.
TEST(ScriptReader, ReadsALineAtATimeAndARefusedLineChangesNothing) {
  // This one reader lives through the whole test, so each call depends on those before it, and
  // adding or moving a line changes the results below.
  hosts::ScriptReader reader;
  hosts::ScriptReader::LineKind kind;
  hosts::Step step;
  std::string message;
  ASSERT_TRUE(reader.read("mouse on", kind, step, message));
  EXPECT_EQ(kind, hosts::ScriptReader::LineKind::Header);
  ASSERT_TRUE(reader.read("@1000 numlock off", kind, step, message));
  EXPECT_EQ(kind, hosts::ScriptReader::LineKind::NumLock);
  // Three refusals follow: a time before 1000, a word too many after numlock on, and a header
  // after a timed line, which a numlock line already is.
  EXPECT_FALSE(reader.read("@900 key a", kind, step, message));
  EXPECT_FALSE(reader.read("@2000 numlock on key", kind, step, message));
  EXPECT_FALSE(reader.read("retrace on", kind, step, message));
  // Had the second refused line been taken in part, the clock would stand at 2000 and the next
  // good line, at 1000, would be refused as well.
  EXPECT_EQ(reader.lastClock(), 1000);
  ASSERT_TRUE(reader.read("@1000 key KP8", kind, step, message)) << message;
  EXPECT_EQ(kind, hosts::ScriptReader::LineKind::Step);
  // Refused lines still count: this is the sixth line read, after three good and one, two, three
  // bad in between would be miscounted otherwise.
  EXPECT_EQ(step.line, 6);
  ASSERT_EQ(step.keys.size(), 1u);
  EXPECT_EQ(step.keys[0], (hosts::KeyCode{0, 0x48}));  // NumLock still off
  ASSERT_TRUE(reader.read("@1000 end", kind, step, message));
  EXPECT_TRUE(reader.ended());
  // After end the reader takes no further timed line, not even another end at the same clock.
  EXPECT_FALSE(reader.read("@1000 end", kind, step, message));
}
