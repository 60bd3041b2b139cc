#include "reports/frame/pieces.h"

#include "framework/console.h"

namespace frame {

std::string plain_number(float value) {
  return (value < 0 ? "-" : " ") + framework::trim_number(value) + " ";
}

}  // namespace frame
