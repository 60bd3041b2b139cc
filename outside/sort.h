// SORTER's sort: the order of fixed-length records by their bytes, a radix
// distribution on the first twelve bytes and a comparison of the rest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace programs {

// The records of bytes, each length bytes long, in ascending byte order; equal
// records keep their order. A piece shorter than length at the end is left out.
std::string sorted_records(std::string_view bytes, std::size_t length);
// The same order as the places of the records in bytes (from 0): a radix
// distribution on the first twelve bytes, then a comparison of the rest.
std::vector<uint32_t> sort_order(std::string_view bytes, std::size_t length);
// Its plain twin: std::stable_sort of the same records by the same comparison.
std::vector<uint32_t> sort_order_plain(std::string_view bytes, std::size_t length);

}  // namespace programs
