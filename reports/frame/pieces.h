// What reports of more than one family show alike: FORM-D, the entry screen of a
// month, and a number printed on its own.
#pragma once

#include <string>
#include <vector>

#include "framework/forms.h"

namespace frame {

// FORM-D: "FORM-D" at 1,1, "F1 = MENU" at 1,71 and "SELECT MONTH  __" at 7,31,
// then the texts a report adds, painted after them in their order.
framework::Form month_form(std::vector<framework::FormText> more = {});

// A number (a count, an age, a page number) as the number printer writes it on its own:
// the sign place (a blank, or "-"), the digits and one blank. 7 gives " 7 ".
std::string plain_number(float value);

}  // namespace frame
