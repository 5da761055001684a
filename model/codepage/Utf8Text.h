#pragma once

// UTF-8 as it meets the fixed 30-byte fields of a tag and the names of files.
// Tags written by other programs are usually Latin-1, so every rule here
// first asks whether a text is UTF-8 at all.

#include <cstddef>
#include <string>
#include <string_view>

// Length of the valid UTF-8 sequence that starts at Bytes[I], or 0 when none
// does (a stray byte, an overlong form, a surrogate, a cut sequence).
std::size_t Utf8SequenceLength(std::string_view Bytes, std::size_t I);

bool IsValidUtf8(std::string_view Bytes);

// Whether every byte is below 0x80: text that every code page stores and
// reads as itself.
bool IsAscii(std::string_view Bytes);

// The UTF-16 units valid UTF-8 Text takes: one a character, two beyond
// U+FFFF.
std::size_t Utf16Length(std::string_view Text);

// Every byte as the Latin-1 character of that code, in UTF-8.
std::string Latin1ToUtf8(std::string_view Bytes);

// The text as a file name shows it: valid UTF-8 as it is, anything else read
// as Latin-1 and given in UTF-8.
std::string AsUtf8(std::string_view Bytes);

// The longest start of Text that fits Width bytes. Valid UTF-8 is cut after
// the last whole character that fits, so the field never ends in half a
// character; anything else is cut at the byte width.
std::string_view FitToWidth(std::string_view Text, std::size_t Width);
