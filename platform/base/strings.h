// The string helpers every layer shares, so each small rule (what a blank is, how a
// list splits, how names compare without case) is written once. ASCII only: DOS names
// and the machine file's words compare that way, whatever the locale.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace base {

// Every piece between separators, empty ones included ("a::b" gives "a", "", "b";
// "" gives one empty piece), as PATH-like lists are read.
std::vector<std::string> split(std::string_view text, char separator);

// ASCII case-insensitive comparison.
bool iequal(std::string_view a, std::string_view b);
bool istarts_with(std::string_view text, std::string_view prefix);
std::string upper(std::string_view text);
std::string lower(std::string_view text);
char upper(char c);

// Without the leading and trailing characters of `blanks`.
std::string_view trim(std::string_view text, std::string_view blanks = " \t");

// How many times `c` occurs: eight bytes at a step, for texts of many megabytes.
size_t count(std::string_view text, char c);

// 0-15 for a hexadecimal digit of either case, -1 for anything else.
int hex_digit(char c);

}  // namespace base
