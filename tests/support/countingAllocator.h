// Every allocation of this test program is counted, so a test can show that a
// piece of the game allocates nothing.
#pragma once

extern int allocationCount;
