#include "flow/textPages.h"

#include <initializer_list>

#include "devices/input.h"
#include "devices/keyCodes.h"
#include "devices/tunes.h"
#include "flow/helpPages.h"
#include "flow/ourTexts.h"
#include "screen/video.h"

// Every page paints its row colours first and then types its text over them,
// so each character takes the colour of the row it lands on.

void showNoticePage() {
  paintTextAttributes(14, 0);
  paintTextAttributes(15, 25);
  putString(NOTICE_TEXT);
  putString("\n");
  setTextCursor(1, 25);
  putString("  Do you want CGA, EGA or VGA Graphics (Type:- c,e or v) ?");
  chime();
}

void showAdvertPage1() {
  paintTextAttributes(2, 0);
  for (int16_t row : {1, 8, 13, 21}) paintTextAttributes(14, row);
  for (int16_t row : {2, 9, 14, 25}) paintTextAttributes(15, row);
  putString(ADVERT_TEXT_1);
  setTextCursor(1, 25);
  waitForSpace();
}

void showAdvertPage2() {
  paintTextAttributes(2, 0);
  for (int16_t row : {8, 13, 22}) paintTextAttributes(14, row);
  for (int16_t row : {1, 9, 14, 25}) paintTextAttributes(15, row);
  // The text's last line end leaves the cursor at the start of row 25.
  putString(ADVERT_TEXT_2);
  waitForSpace();
}

// Nothing guards the printed rows: the player may type anywhere, over the
// form itself, and run off the foot of the page, which scrolls it.
int16_t runOrderForm() {
  paintTextAttributes(14, 0);
  putString(ORDER_FORM_TEXT);
  setTextCursor(1, 10);
  for (;;) {
    const uint16_t key = pollKey();
    lastKey = key;
    if (key == '!') return 1;
    if (key == KEY_CR) putChar('\n');
    if (key == KEY_BACKSPACE) {
      putChar('\b');
      putChar(' ');
    }
    if (key != NO_KEY) putChar(static_cast<uint8_t>(key));
    if (key == KEY_ESC) return 0;
  }
}
