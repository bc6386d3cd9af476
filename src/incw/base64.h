#pragma once
// Base64 (RFC 4648 alphabet, "=" padding) shared by every command that codes bytes as text.

#include <string>
#include <string_view>

namespace kesta {

// The padded text of `bytes`, on one line.
std::string base64_encode(std::string_view bytes);

// The bytes of the alphabet's digits in `text`; every other byte, "=" included, is skipped.
std::string base64_decode_loose(std::string_view text);

// Decodes whole groups of four digits, "=" counting as a zero digit, so the bytes of any
// padding are still in `out` (callers drop them). Blanks before the groups and blanks, line
// ends and "-" after them are ignored; any other byte, or a count of digits that is not a
// multiple of four, gives false.
bool base64_decode_groups(std::string_view text, std::string& out);

} // namespace kesta
