/*
 * Holds the fixed texts that other files print, and checks the size of the short ones while
 * compiling. The single lines contain no line end and are placed by the caller's cursor. The page
 * texts carry their own line ends, and their callers count on the number of rows: a row added or
 * taken out moves the text against row colours and cursor positions set elsewhere. The header's
 * extern declarations give these constants external linkage, so it must stay included here.
 */
#include "flow/ourTexts.h"

#include <cstddef>

// The pound sign of the PC character set; kept apart from the digits that
// follow it so that they do not run on into the escape.
#define POUND "\x9C"

// This and the next three are constexpr so that the checks below can read their characters at
// compile time.
constexpr char PANEL_CREDIT[] = "Tarnwick Software";

// The 14 blanks and 52 characters of text make 66, which leaves 14 free on a row of 80 and so
// centres the line when it is printed from column 1.
constexpr char RIGHTS_NOTICE[] =
    "              (C) Copyright 1988 by Tarnwick Software, Nethershire";
constexpr char INTRO_LINE[] =
    "        Welcome to KORVELAN -- the game of stones from TARNWICK SOFTWARE.";
constexpr char AUTHOR_LINE[] = "Written by Orrin Vellacourt, Lower Brindlecombe";

// Each single line fills its place on its row exactly: so many characters,
// so many of them blanks in front, and no line end.
namespace {
// Being constexpr, this can run inside static_assert, so a wrong length, a wrong indent or a stray
// line end stops the build. The text must end in a zero, as both loops rely on it to stop.
constexpr bool fills(const char* text, size_t length, size_t blanks) {
  size_t size = 0;
  while (text[size] != '\0') {
    if (text[size] == '\n') return false;
    ++size;
  }
  // Needs no end test of its own, since the closing zero is not a blank. A text of blanks alone
  // would count them all, giving leading equal to size.
  size_t leading = 0;
  while (text[leading] == ' ') ++leading;
  return size == length && leading == blanks;
}
}  // namespace
// The length counts the blanks in front but not the closing zero: here 8 letters, a blank and 8
// letters make 17.
static_assert(fills(PANEL_CREDIT, 17, 0));
static_assert(fills(RIGHTS_NOTICE, 66, 14));
// 8 blanks and 65 characters of text make 73.
static_assert(fills(INTRO_LINE, 73, 8));
static_assert(fills(AUTHOR_LINE, 47, 0));

// Both line ends count: they carry the cursor past rows 16 and 17 of the second help page.
const char HELP_CLOSING_NOTE[] =
    "        Register your copy for a printed rule book and news of our new\n"
    "      games - you will find the order form as you leave.\n";

const char NOTICE_TEXT[] =
    "                    K O R V E L A N   -   Shareware Edition\n"
    "                Copyright (C) 1988 Tarnwick Software, Nethershire\n"
    "\n"
    "  This program is SHAREWARE. You are free to copy it and to pass it on to\n"
    "  your friends, your user group or your bulletin board, provided that all\n"
    "  of its files are copied together and that nothing is charged for it\n"
    "  beyond a small fee for the disk and the postage.\n"
    "\n"
    "  If you enjoy KORVELAN and play it often, please register your copy.\n"
    "  Registered players receive the latest version, the printed rule book and\n"
    "  a disk of our other games. An order form is shown when you leave the\n"
    "  program - use the PRINT SCREEN key of your keyboard to print it out.\n"
    "\n"
    "  Tarnwick Software can accept no liability for any loss, however caused.\n";

// Rows 1, 8, 13 and 21 (the heading and the three prices) and rows 2, 9 and 14 (the product
// titles) are coloured by number in showAdvertPage1, so each must stay on its row. The price
// literals are split after the pound sign because a hex escape takes every hex digit that follows:
// "\x9C14" would be read as one value, 9C14, too large for a character.
const char ADVERT_TEXT_1[] =
    "More fine programs from TARNWICK SOFTWARE - the home of thinking games!\n"
    "GRISTLEMOOR  - the haunted mill adventure, in words and pictures\n"
    "  Explore the flooded mill at Gristlemoor by night, meet the old miller's\n"
    "  ghost and the talking heron, and solve over forty puzzles before the\n"
    "  sluice gates open at dawn. A clever parser that understands whole\n"
    "  sentences, more than 120 locations, and a saved game on every disk.\n"
    "  For CGA, EGA and VGA. Needs 384K of memory.\n"
    "  Price: " POUND
    "14.95  (with the Gristlemoor map poster)\n"
    "LEDGERWICK  - the household accounts ledger for every family\n"
    "  Keeps track of bank, building society and housekeeping accounts, prints\n"
    "  monthly summaries, and even reminds you when the rates are due.\n"
    "  Works with any printer. Fully menu driven.\n"
    "  Price: " POUND
    "19.95  (manual included)\n"
    "QUORLAX STATION  - arcade action in deep space\n"
    "  Defend the ore station QUORLAX against waves of raiders from the\n"
    "  asteroid belt. Smooth scrolling, eight levels, a two-player mode and\n"
    "  real sound effects from your PC speaker. Joystick or keyboard.\n"
    "  \"Fast, furious and far too habit-forming\" - our own test team.\n"
    "  The high-score table is kept on your disk, so you can prove it.\n"
    "  For CGA, EGA and VGA.\n"
    "  Price: " POUND
    "9.95\n"
    "All prices include VAT. Please add " POUND
    "1.00 postage and packing per order.\n"
    "Tarnwick Software, 7 Candlewick Row, Lower Brindlecombe, Nethershire.\n";

// The 24 rows must stay 24, as showAdvertPage2 sets no cursor before its prompt. With one row
// fewer the prompt would land on row 24 and miss the colour painted for row 25. Titles stand on
// rows 1, 9 and 14, prices on 8, 13 and 22, again matching the painted rows.
const char ADVERT_TEXT_2[] =
    "KORVELAN  - THE REGISTERED EDITION\n"
    "  The full version of the game you have just played, with a printed\n"
    "  rule book, a booklet of forty opening puzzles, and three more board\n"
    "  patterns. Registered players hear of every new version and may buy\n"
    "  each update for the cost of the disk and the postage.\n"
    "  Your registration also helps us to write more games like this one.\n"
    "  Please say whether you want 5.25 inch or 3.5 inch disks.\n"
    "  Registration: " POUND
    "12.50\n"
    "THE TARNWICK PUZZLE CHEST  - six brain-teasers on one disk\n"
    "  Sliding blocks, peg solitaire, a word maze, two card patiences and\n"
    "  the fiendish \"Tower of Nine\". Each game keeps its own best times.\n"
    "  For CGA, EGA and VGA. Mouse optional.\n"
    "  Price: " POUND
    "11.95\n"
    "MOLLYCROFT FARM  - a year on the farm for young players\n"
    "  Plant, tend and harvest the fields, look after the animals and sell\n"
    "  your produce at the market in town. Gentle fun for ages six to ten,\n"
    "  with large clear pictures and simple keys.\n"
    "  Parents can set the number of days in the year and the prices.\n"
    "  A progress chart shows how well the farm is doing each season.\n"
    "  Comes with a colouring book for the wet afternoons.\n"
    "  For CGA, EGA and VGA.\n"
    "  Price: " POUND
    "8.95\n"
    "Please add " POUND "1.00 postage and packing per order; overseas add " POUND
    "3.00.\n"
    "Tarnwick Software, 7 Candlewick Row, Lower Brindlecombe, Nethershire.\n";

// These 25 rows fill the text page, so a line end after the last would scroll the first row away.
// The eight empty rows, 10 to 17, are where the player types: runOrderForm puts the cursor at the
// start of row 10, just below the name and address line on row 9.
const char ORDER_FORM_TEXT[] =
    "ORDER FORM - type your name and address below, then press the PRINT SCREEN\n"
    "key (PrtSc) to print this form on your printer. Press ESC to leave without\n"
    "ordering, or \"!\" to see the list of programs again.\n"
    "When ordering, please add postage and packing as shown on the price lists,\n"
    "say which disk size you want (5.25 inch or 3.5 inch) and your display (CGA,\n"
    "EGA or VGA), and enclose a cheque or postal order made payable to Tarnwick\n"
    "Software. Orders are normally sent out within 14 days of receipt.\n"
    "Overseas orders: please pay in pounds sterling by international money order.\n"
    "NAME AND ADDRESS:\n"
    "\n"
    "\n"
    "\n"
    "\n"
    "\n"
    "\n"
    "\n"
    "\n"
    "SIGNED: ................................   DISK SIZE (5.25/3.5): .......\n"
    "PROGRAMS ORDERED: ...........................   TOTAL ENCLOSED: " POUND
    ".......\n"
    "\n"
    "\n"
    "  Tarnwick Software (Dept K)\n"
    "  7 Candlewick Row              <-- cut out this address for your envelope\n"
    "  Lower Brindlecombe\n"
    "  Nethershire";
