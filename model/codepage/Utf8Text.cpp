/*
 * Checks, measures, converts and cuts text that may or may not be UTF-8. Utf8SequenceLength is the
 * one judge of what is valid: IsValidUtf8 and FitToWidth step through text by the lengths it
 * returns, and AsUtf8 turns to Latin-1 when that check fails. Utf16Length does no checking and
 * relies on valid input.
 */
#include "codepage/Utf8Text.h"

#include <cstdint>
#include <cstring>

std::size_t Utf8SequenceLength(std::string_view Bytes, std::size_t I) {
    const auto Byte = [&](std::size_t K) { return static_cast<unsigned char>(Bytes[K]); };
    const unsigned char Lead = Byte(I);
    std::size_t Length;
    char32_t Code;
    if (Lead < 0x80)
        return 1;
    // C0 and C1 could only start overlong forms, F5 and above only codes past U+10FFFF, and 80 to
    // BF only continue a sequence, so all of these end in the 0 below.
    if (Lead >= 0xC2 && Lead <= 0xDF) {
        Length = 2;
        Code = Lead & 0x1F;
    } else if (Lead >= 0xE0 && Lead <= 0xEF) {
        Length = 3;
        Code = Lead & 0x0F;
    } else if (Lead >= 0xF0 && Lead <= 0xF4) {
        Length = 4;
        Code = Lead & 0x07;
    } else {
        return 0;
    }
    // This comes before the continuation bytes are read, which keeps Byte(I + K) inside the view
    // when a sequence is cut short.
    if (I + Length > Bytes.size())
        return 0;
    for (std::size_t K = 1; K < Length; ++K) {
        if ((Byte(I + K) & 0xC0) != 0x80)
            return 0;
        Code = (Code << 6) | (Byte(I + K) & 0x3F);
    }
    // E0 80 AF decodes to 0x2F, which needs one byte, not three, and is refused. Two-byte forms
    // need no such test, as a lead of C2 or more already gives at least 0x80.
    const bool Overlong = (Length == 3 && Code < 0x800) || (Length == 4 && Code < 0x10000);
    const bool Surrogate = Code >= 0xD800 && Code <= 0xDFFF;
    if (Overlong || Surrogate || Code > 0x10FFFF)
        return 0;
    return Length;
}

bool IsValidUtf8(std::string_view Bytes) {
    for (std::size_t I = 0; I < Bytes.size();) {
        if (static_cast<unsigned char>(Bytes[I]) < 0x80) {
            ++I;
            continue;
        }
        const std::size_t Length = Utf8SequenceLength(Bytes, I);
        if (Length == 0)
            return false;
        I += Length;
    }
    return true;
}

bool IsAscii(std::string_view Bytes) {
    // Eight bytes at a time: every field of every row of a plan is asked.
    constexpr std::uint64_t HighBits = 0x8080808080808080u;
    std::size_t I = 0;
    for (std::uint64_t Word; I + sizeof Word <= Bytes.size(); I += sizeof Word) {
        // The copy allows a word to start at any address, and byte order does not matter since the
        // mask is the same for each byte.
        std::memcpy(&Word, Bytes.data() + I, sizeof Word);
        if (Word & HighBits)
            return false;
    }
    // The last bytes, seven at most, do not fill a word.
    for (; I < Bytes.size(); ++I)
        if (static_cast<unsigned char>(Bytes[I]) >= 0x80)
            return false;
    return true;
}

std::string Latin1ToUtf8(std::string_view Bytes) {
    std::string Text;
    Text.reserve(Bytes.size() * 2);
    for (const char C : Bytes) {
        const auto Code = static_cast<unsigned char>(C);
        if (Code < 0x80) {
            Text += C;
        } else {
            // Codes from 0x80 to 0xFF take exactly two bytes: E9 becomes C3 A9.
            Text += static_cast<char>(0xC0 | (Code >> 6));
            Text += static_cast<char>(0x80 | (Code & 0x3F));
        }
    }
    return Text;
}

std::string AsUtf8(std::string_view Bytes) {
    return IsValidUtf8(Bytes) ? std::string(Bytes) : Latin1ToUtf8(Bytes);
}

std::string_view FitToWidth(std::string_view Text, std::size_t Width) {
    if (Text.size() <= Width)
        return Text;
    if (!IsValidUtf8(Text))
        return Text.substr(0, Width);
    // Text is longer than Width and valid here, so Length is never 0 and the loop always moves on.
    // Two characters of two bytes each cut to Width 3 give End 2, as the second would end at 4.
    std::size_t End = 0;
    for (std::size_t Length; End < Width; End += Length) {
        Length = Utf8SequenceLength(Text, End);
        if (End + Length > Width)
            break;
    }
    return Text.substr(0, End);
}

std::size_t Utf16Length(std::string_view Text) {
    std::size_t Units = 0;
    for (const char C : Text) {
        const auto Byte = static_cast<unsigned char>(C);
        // Each lead byte starts a character; a four-byte one takes a pair.
        Units += (Byte & 0xC0) != 0x80;
        // F0 9F 98 80 counts 1 for its lead and 1 more here, and nothing for the other three
        // bytes: a surrogate pair.
        Units += Byte >= 0xF0;
    }
    return Units;
}
