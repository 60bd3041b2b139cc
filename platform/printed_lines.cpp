// The printed lines gathered for the printer: the one place the signal handler
// finds bytes not yet handed to it.
#include "platform/platform.h"
#include "platform/signals.h"

namespace platform {

namespace {

const PrintedLines* live_lines = nullptr;

}  // namespace

PrintedLines::PrintedLines(Printer& printer) : printer_(printer) {
  SignalHold hold;
  live_lines = this;
}

PrintedLines::~PrintedLines() {
  hand_over();
  SignalHold hold;
  if (live_lines == this) live_lines = nullptr;
}

bool PrintedLines::hand_over() {
  const std::size_t size = size_.load(std::memory_order_relaxed);
  if (size == 0) return true;
  // A signal in between would find the bytes both in the printer and here.
  SignalHold hold;
  const bool ok = printer_.write(std::string_view(bytes_, size));
  size_.store(0, std::memory_order_relaxed);
  return ok;
}

const PrintedLines* PrintedLines::live() { return live_lines; }

}  // namespace platform
