// The two help pages and the wait for SPACE that ends every page.
#pragma once

void showHelpPages();
void waitForSpace();
