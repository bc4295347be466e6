#include <gtest/gtest.h>

#include "hosts/sdl/desktopHost.h"

namespace {

TEST(DesktopHost, MouseButtonBits) {
  EXPECT_EQ(desktop::pointerButtons(0), 0);
  EXPECT_EQ(desktop::pointerButtons(SDL_BUTTON_LMASK), 1);
  EXPECT_EQ(desktop::pointerButtons(SDL_BUTTON_LMASK | SDL_BUTTON_RMASK), 3);
  EXPECT_EQ(desktop::pointerButtons(SDL_BUTTON_MMASK | SDL_BUTTON_X1MASK), 4);
}

}  // namespace
