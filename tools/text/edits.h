// How far apart two words are, for the "did you mean" of a word mistyped.
#pragma once

#include <cstddef>
#include <string_view>

namespace text {

// The edits (a letter put in, left out or changed) that make a into b.
std::size_t edits(std::string_view a, std::string_view b);

}  // namespace text
