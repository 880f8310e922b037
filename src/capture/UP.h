#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace corvane {

// Replaces every occurrence of oldText in s, searched from left to right without
// overlap, by `count` copies of newText. Text that a replacement brings in is never
// searched again. On return `count` holds the number of copies written (0 when
// nothing was replaced); s comes back unchanged when s or oldText is empty.
std::string ReplaceAll(std::string_view s, std::string_view oldText, std::string_view newText,
                       std::size_t &count);

// The same with one copy per occurrence, which is what every caller wants.
std::string ReplaceAll(std::string_view s, std::string_view oldText, std::string_view newText);

// In-place form of the single-copy ReplaceAll; leaves s untouched (and unallocated)
// when oldText does not occur. Returns the number of occurrences replaced.
std::size_t ReplaceAllInPlace(std::string &s, std::string_view oldText, std::string_view newText);

} // namespace corvane
