/*
 * Sorts code points into writing systems by fixed ranges and names the script each code page
 * serves, so that a caller can test whether text decoded from a page is made of that page's
 * letters. NextCodePoint feeds the rest: a caller walks UTF-8 text with it and hands each code
 * point to ScriptOfLetter or UnlikelyInText. Nothing is kept between calls.
 */
#include "codepage/Scripts.h"

#include "codepage/Utf8Text.h"

#include <algorithm>

namespace {

bool In(char32_t Code, char32_t First, char32_t Last) {
    return Code >= First && Code <= Last;
}

} // namespace

TScript ScriptOfLetter(char32_t Code) {
    // The multiplication and division signs sit among the accented letters of this range.
    if (In(Code, 0xC0, 0x24F))
        return Code == 0xD7 || Code == 0xF7 ? TScript::None : TScript::Latin;
    if (In(Code, 0x1E00, 0x1EFF))
        return TScript::Latin;
    // The exceptions are Greek signs and punctuation; 0x37E, for one, is the question mark.
    if (In(Code, 0x370, 0x3FF))
        return In(Code, 0x374, 0x375) || Code == 0x37E || In(Code, 0x384, 0x385) || Code == 0x387
                   ? TScript::None
                   : TScript::Greek;
    if (In(Code, 0x1F00, 0x1FFF))
        return TScript::Greek;
    if (In(Code, 0x400, 0x52F))
        return In(Code, 0x482, 0x489) ? TScript::None : TScript::Cyrillic;
    if (In(Code, 0x5D0, 0x5EA) || In(Code, 0x5F0, 0x5F2))
        return TScript::Hebrew;
    // Vowel marks and digits lie in the gap from 0x64B to 0x670 and come out as None.
    if (In(Code, 0x620, 0x64A) || In(Code, 0x671, 0x6D3) || In(Code, 0x6FA, 0x6FC))
        return TScript::Arabic;
    if (In(Code, 0xE01, 0xE30) || In(Code, 0xE32, 0xE33) || In(Code, 0xE40, 0xE45))
        return TScript::Thai;
    if (In(Code, 0x3041, 0x30FF) || In(Code, 0x3400, 0x4DBF) || In(Code, 0x4E00, 0x9FFF) ||
        In(Code, 0xAC00, 0xD7A3) || In(Code, 0xF900, 0xFAFF) || In(Code, 0xFF66, 0xFF9F) ||
        In(Code, 0x3131, 0x318E))
        return TScript::EastAsian;
    // Armenian, Syriac, Thaana, N'Ko and the rest that two bytes of UTF-8
    // reach: letters, but of no code page here.
    if (In(Code, 0x531, 0x587) || In(Code, 0x710, 0x72F) || In(Code, 0x780, 0x7A5) ||
        In(Code, 0x7CA, 0x7EA))
        return TScript::Other;
    return TScript::None;
}

// RatherInPage keeps text as UTF-8 at the first character for which this is false, so a range
// added here lets more valid UTF-8 be read in the code page instead.
bool UnlikelyInText(char32_t Code) {
    return In(Code, 0x80, 0x9F) || In(Code, 0x370, 0x373) || In(Code, 0x376, 0x377) ||
           In(Code, 0x3D8, 0x3EF) || In(Code, 0x460, 0x489) || In(Code, 0x800, 0x85F) ||
           In(Code, 0x2800, 0x28FF) || In(Code, 0x3400, 0x4DBF) || In(Code, 0xE000, 0xF8FF) ||
           Code >= 0x20000;
}

TScript ScriptOf(TCodePage Page) {
    switch (Page) {
    case TCodePage::Windows1252:
    case TCodePage::Windows1250:
    case TCodePage::Windows1254:
    case TCodePage::Windows1257:
    case TCodePage::Windows1258:
        return TScript::Latin;
    case TCodePage::Windows1251:
    case TCodePage::Koi8R:
    case TCodePage::Dos866:
        return TScript::Cyrillic;
    case TCodePage::Windows1253:
        return TScript::Greek;
    case TCodePage::Windows1255:
        return TScript::Hebrew;
    case TCodePage::Windows1256:
        return TScript::Arabic;
    case TCodePage::Windows874:
        return TScript::Thai;
    case TCodePage::ShiftJis:
    case TCodePage::Gbk:
    case TCodePage::Big5:
    case TCodePage::EucKr:
        return TScript::EastAsian;
    // UTF-8 holds every script, so it gets None, on which RatherInPage gives up at once.
    case TCodePage::Utf8:
        break;
    }
    return TScript::None;
}

char32_t NextCodePoint(std::string_view Text, std::size_t& I) {
    const std::size_t Length = std::max<std::size_t>(Utf8SequenceLength(Text, I), 1);
    const auto Lead = static_cast<unsigned char>(Text[I]);
    // The shift leaves the lead byte's payload bits: 0x1F, 0x0F or 0x07 for two, three or four
    // bytes. CD B2 gives 0x0D, then 0x0D << 6 | 0x32, which is 0x372.
    char32_t Code = Length == 1 ? Lead : Lead & (0x7F >> Length);
    for (std::size_t K = 1; K < Length; ++K)
        Code = (Code << 6) | (static_cast<unsigned char>(Text[I + K]) & 0x3F);
    I += Length;
    return Code;
}
