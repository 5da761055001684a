#pragma once

// The writing system a letter belongs to, and the one each code page was
// made for: what tells text read in the right code page from the same
// bytes read in another.

#include "codepage/CodePage.h"

#include <cstdint>
#include <string_view>

enum class TScript : std::uint8_t {
    None, // not a letter beyond ASCII: a digit, a sign, a mark, U+FFFD
    Latin,
    Greek,
    Cyrillic,
    Hebrew,
    Arabic,
    Thai,
    EastAsian, // kana, Han, Hangul
    Other,     // a letter of a script no code page here holds
};

// The script of a letter beyond ASCII (None for anything else).
TScript ScriptOfLetter(char32_t Code);
// The script Page's letters beyond ASCII are of (None for UTF-8).
TScript ScriptOf(TCodePage Page);

// Whether no tag's text is made of this character: a C1 control, an
// archaic or historic letter (Greek, Coptic, old Cyrillic), an ancient
// script (Samaritan, Mandaic), Braille, private use, the rarest Han.
bool UnlikelyInText(char32_t Code);

// The next character of valid UTF-8 Text at I, which moves past it.
char32_t NextCodePoint(std::string_view Text, std::size_t& I);
