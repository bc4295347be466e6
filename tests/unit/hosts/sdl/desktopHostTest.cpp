#include <gtest/gtest.h>

#include "hosts/sdl/desktopHost.h"

namespace {

TEST(DesktopHost, MouseButtonBits) {
  EXPECT_EQ(desktop::pointerButtons(0), 0);
  EXPECT_EQ(desktop::pointerButtons(SDL_BUTTON_LMASK), 1);
  EXPECT_EQ(desktop::pointerButtons(SDL_BUTTON_LMASK | SDL_BUTTON_RMASK), 3);
  EXPECT_EQ(desktop::pointerButtons(SDL_BUTTON_MMASK | SDL_BUTTON_X1MASK), 4);
}

// What a key pressed with the right Alt key typed tells AltGr from Alt.
TEST(DesktopHost, RightAltTextOfTheThirdLevel) {
  struct Case {
    const char* typed;
    char32_t layoutCharacter;
    bool thirdLevel;
  };
  const Case cases[] = {
      {"@", U'q', true},             // AltGr+Q, German layout
      {"{", U'7', true},             // AltGr+7
      {"\xE2\x82\xAC", U'e', true},  // AltGr+E: the euro sign
      {"q", U'q', false},            // a right Alt that is Alt: the key's own character
      {"Q", U'q', false},            // ... with Shift
      {"7", U'7', false},
      {"", U'q', false},
      {"\xE2\x82", U'e', false},  // a broken sequence
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(desktop::typedOnThirdLevel(c.typed, c.layoutCharacter), c.thirdLevel);
  }
}

}  // namespace
