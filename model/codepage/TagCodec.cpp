#include "codepage/TagCodec.h"

#include "codepage/Scripts.h"
#include "codepage/Utf8Text.h"

namespace {

bool IsAsciiLetter(char C) {
    return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z');
}

// Whether valid UTF-8 Bytes are rather text in Page (then InPage): read
// as UTF-8 they are characters that no tag's text is made of (archaic and
// historic letters, ancient scripts, Braille, controls), and read in Page
// every character beyond ASCII is a letter of Page's script, with, for a
// script other than Latin, no word joining such a letter to an ASCII one.
// So "НІ" stored in Windows-1251 reads as "НІ", not as the archaic Greek
// "Ͳ" its bytes also are; "ВІ", whose bytes are also "²", cannot be told
// from it and is not stored so.
bool RatherInPage(std::string_view Bytes, TCodePage Page, std::string& InPage) {
    const TScript Script = ScriptOf(Page);
    if (Script == TScript::None)
        return false;
    bool Beyond = false;
    for (std::size_t I = 0; I < Bytes.size();) {
        if (static_cast<unsigned char>(Bytes[I]) < 0x80) {
            ++I;
            continue;
        }
        Beyond = true;
        if (!UnlikelyInText(NextCodePoint(Bytes, I)))
            return false;
    }
    if (!Beyond)
        return false;
    InPage = DecodeText(Bytes, Page);
    bool AsciiInWord = false, PageInWord = false;
    for (std::size_t I = 0; I < InPage.size();) {
        if (static_cast<unsigned char>(InPage[I]) < 0x80) {
            if (IsAsciiLetter(InPage[I++]))
                AsciiInWord = true;
            else
                AsciiInWord = PageInWord = false;
        } else if (ScriptOfLetter(NextCodePoint(InPage, I)) != Script) {
            return false;
        } else {
            PageInWord = true;
        }
        if (AsciiInWord && PageInWord && Script != TScript::Latin)
            return false;
    }
    return true;
}

} // namespace

bool AddRefusal(std::string& Refusal, const TEncoded& Encoded, std::string_view Text) {
    if (!Encoded.Unstorable.empty()) {
        AddUnstorable(Refusal, Encoded.Unstorable);
        return false;
    }
    if (Encoded.ReadsBackAs.empty())
        return false;
    if (Refusal.empty())
        Refusal =
            "\"" + std::string(Text) + "\" would read back as \"" + Encoded.ReadsBackAs + "\"";
    return true;
}

TTagCodec TTagCodec::Automatic(std::optional<TCodePage> Detected) {
    TTagCodec Codec;
    Codec.FPage = Detected.value_or(TCodePage::Windows1252);
    return Codec;
}

TTagCodec TTagCodec::Chosen(TCodePage Page) {
    TTagCodec Codec;
    Codec.FChosen = true;
    Codec.FPage = Page;
    return Codec;
}

std::string TTagCodec::Decode(std::string_view Bytes) const {
    if (IsAscii(Bytes))
        return std::string(Bytes);
    if (!IsValidUtf8(Bytes))
        return DecodeText(Bytes, FPage);
    std::string InPage;
    return RatherInPage(Bytes, FPage, InPage) ? InPage : std::string(Bytes);
}

void TTagCodec::CheckReadBack(TEncoded& Encoded, std::string_view Text) const {
    // Text that is no UTF-8 at all is stored as it is, and never was text.
    if (!Encoded.Unstorable.empty() || (Encoded.Bytes == Text && IsAscii(Text)) ||
        !IsValidUtf8(Text))
        return;
    if (std::string Back = Decode(Encoded.Bytes); Back != Text)
        Encoded.ReadsBackAs = std::move(Back);
}

TEncoded TTagCodec::Encode(std::string_view Text) const {
    TEncoded Encoded = EncodeText(Text, FPage);
    CheckReadBack(Encoded, Text);
    if (!FChosen && Encoded.Refused()) {
        Encoded = {std::string(Text), {}, false, {}};
        CheckReadBack(Encoded, Text);
        Encoded.AsUtf8 = true;
    }
    return Encoded;
}

TEncoded TTagCodec::Fit(std::string_view Text, std::size_t Width) const {
    TEncoded Whole = Encode(Text);
    if (Whole.Bytes.size() <= Width || !Whole.Unstorable.empty())
        return Whole;
    // Stored as UTF-8, or text that is no UTF-8 at all: cut as such.
    if (Whole.Bytes == Text) {
        TEncoded Cut{std::string(FitToWidth(Whole.Bytes, Width)), {}, true, {}};
        CheckReadBack(Cut, Cut.Bytes);
        Cut.AsUtf8 = Whole.AsUtf8;
        return Cut;
    }
    // In the code page: whole characters, each as the code page stores it.
    std::size_t End = 0;
    std::string Stored;
    for (std::size_t Length; End < Text.size(); End += Length) {
        Length = std::max<std::size_t>(Utf8SequenceLength(Text, End), 1);
        const std::string Longer = EncodeText(Text.substr(0, End + Length), FPage).Bytes;
        if (Longer.size() > Width)
            break;
        Stored = Longer;
    }
    TEncoded Cut{Stored, {}, true, {}};
    CheckReadBack(Cut, Text.substr(0, End));
    return Cut;
}
