// The text-mode pages: the start-up notice, the two adverts and the order form.
#pragma once

#include <cstdint>

void showNoticePage();
void showAdvertPage1();
void showAdvertPage2();
int16_t runOrderForm();
