// What reports of more than one family show alike: a number printed on its own.
#pragma once

#include <string>

namespace frame {

// A number (a count, an age, a page number) as the number printer writes it on its own:
// the sign place (a blank, or "-"), the digits and one blank. 7 gives " 7 ".
std::string plain_number(float value);

}  // namespace frame
