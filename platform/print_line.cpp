// The printer line being made: the one place the signal handler finds the bytes
// of a line not yet handed to the printer.
#include "platform/platform.h"
#include "platform/signals.h"

namespace platform {

namespace {

const PrintLine* live_line = nullptr;

}  // namespace

PrintLine::PrintLine(Printer& printer) : printer_(printer) {
  SignalHold hold;
  live_line = this;
}

PrintLine::~PrintLine() {
  hand_over();
  SignalHold hold;
  if (live_line == this) live_line = nullptr;
}

bool PrintLine::hand_over() {
  const std::size_t size = size_.load(std::memory_order_relaxed);
  if (size == 0) return true;
  // A signal in between would find the bytes both in the printer and here.
  SignalHold hold;
  const bool ok = printer_.write(std::string_view(bytes_, size));
  size_.store(0, std::memory_order_relaxed);
  return ok;
}

const PrintLine* PrintLine::live() { return live_line; }

}  // namespace platform
