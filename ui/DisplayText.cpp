/*
 * Turns raw bytes into QString and back in two ways. BytesToDisplay is for showing: it picks one
 * reading for the whole text, so the bytes cannot be regained from its result. PathToQString and
 * PathFromQString form a pair: a byte outside valid UTF-8 travels through the QString as a lone
 * low surrogate and comes back as the same byte. That works because Utf8SequenceLength refuses
 * encoded surrogates, so real text cannot produce a lone one.
 */
#include "DisplayText.h"

namespace {

// Byte 0xE9 outside valid UTF-8 becomes U+DCE9. Bytes below 0x80 are valid by themselves, so
// escapes run from U+DC80 to U+DCFF.
constexpr char16_t EscapeBase = 0xDC00;

// Length of the valid UTF-8 sequence that starts at Bytes[I], or 0.
std::size_t Utf8SequenceLength(std::string_view Bytes, std::size_t I) {
    const auto Byte = [&](std::size_t K) { return static_cast<unsigned char>(Bytes[K]); };
    const unsigned char Lead = Byte(I);
    std::size_t Length;
    char32_t Code;
    if (Lead < 0x80)
        return 1;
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
    // Tested before the loop reads on, so a sequence cut short at the end is not read past the
    // view.
    if (I + Length > Bytes.size())
        return 0;
    for (std::size_t K = 1; K < Length; ++K) {
        if ((Byte(I + K) & 0xC0) != 0x80)
            return 0;
        Code = (Code << 6) | (Byte(I + K) & 0x3F);
    }
    // Two-byte forms need no test here: a lead from 0xC2 up gives at least 0x80.
    const bool Overlong = (Length == 3 && Code < 0x800) || (Length == 4 && Code < 0x10000);
    const bool Surrogate = Code >= 0xD800 && Code <= 0xDFFF;
    if (Overlong || Surrogate || Code > 0x10FFFF)
        return 0;
    return Length;
}

bool IsValidUtf8(std::string_view Bytes) {
    for (std::size_t I = 0; I < Bytes.size();) {
        const std::size_t Length = Utf8SequenceLength(Bytes, I);
        if (Length == 0)
            return false;
        I += Length;
    }
    return true;
}

} // namespace

QString BytesToDisplay(std::string_view Bytes) {
    const auto Size = static_cast<qsizetype>(Bytes.size());
    return IsValidUtf8(Bytes) ? QString::fromUtf8(Bytes.data(), Size)
                              : QString::fromLatin1(Bytes.data(), Size);
}

QString PathToQString(std::string_view Bytes) {
    QString Result;
    Result.reserve(static_cast<qsizetype>(Bytes.size()));
    for (std::size_t I = 0; I < Bytes.size();) {
        const std::size_t Length = Utf8SequenceLength(Bytes, I);
        if (Length == 0) {
            Result +=
                QChar(static_cast<char16_t>(EscapeBase + static_cast<unsigned char>(Bytes[I])));
            // Moves on by one byte, so a valid sequence right after a bad byte is still found.
            ++I;
        } else {
            Result += QString::fromUtf8(Bytes.data() + I, static_cast<qsizetype>(Length));
            I += Length;
        }
    }
    return Result;
}

std::string PathFromQString(const QString& Path) {
    std::string Result;
    Result.reserve(static_cast<std::size_t>(Path.size()));
    qsizetype Start = 0;
    auto Flush = [&](qsizetype End) {
        Result += Path.mid(Start, End - Start).toUtf8().toStdString();
    };
    for (qsizetype I = 0; I < Path.size(); ++I) {
        const char16_t C = Path[I].unicode();
        // A low surrogate after a high one is half of a real character: U+1F4C4 is D83D DCC4, and
        // DCC4 must not become byte 0xC4.
        const bool Paired = I > 0 && Path[I - 1].isHighSurrogate();
        if (C >= EscapeBase + 0x80 && C <= EscapeBase + 0xFF && !Paired) {
            Flush(I);
            Result += static_cast<char>(C - EscapeBase);
            Start = I + 1;
        }
    }
    Flush(Path.size());
    return Result;
}

std::string TextToBytes(const QString& Text) {
    return Text.toUtf8().toStdString();
}
