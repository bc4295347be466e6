// The texts that name the maker, its products and the author: the start-up
// notice, the two adverts, the order form, and the single lines of the menu,
// the help page and the panel. All of them are kept here to be easy to find.
#pragma once

// Side panel row 3.
extern const char PANEL_CREDIT[];
// Title menu row 5, the row 7 introduction, and the line that "!" shows.
extern const char RIGHTS_NOTICE[];
extern const char INTRO_LINE[];
extern const char AUTHOR_LINE[];
// Help page 2 rows 16 and 17, each with its line end.
extern const char HELP_CLOSING_NOTE[];
// The page texts, one string each, rows separated by line ends as printed:
// the notice's 14 rows and the adverts' 23 and 24 rows each end with one, the
// order form's last row does not.
extern const char NOTICE_TEXT[];
extern const char ADVERT_TEXT_1[];
extern const char ADVERT_TEXT_2[];
extern const char ORDER_FORM_TEXT[];
