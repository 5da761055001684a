#pragma once

// How the text of a list's tags is read and written: the list has one code
// page, the one the user chose or, in "Automatic", the one detected from
// its tags (Windows-1252 where none is detected).

#include "codepage/CodePage.h"

#include <optional>
#include <string>
#include <string_view>

// Why Encoded (the stored form of Text) is refused, for a message: the
// characters that cannot be stored, else "\"НІ\" would read back as \"Ͳ\"".
// Adds to Refusal what it does not hold yet; true when it is refused for
// reading back other text.
bool AddRefusal(std::string& Refusal, const TEncoded& Encoded, std::string_view Text);

class TTagCodec {
public:
    // Automatic, with what was detected (nothing: Windows-1252).
    static TTagCodec Automatic(std::optional<TCodePage> Detected = std::nullopt);
    static TTagCodec Chosen(TCodePage Page);

    bool IsChosen() const { return FChosen; }
    // The code page read and written.
    TCodePage Page() const { return FPage; }

    // A field's bytes as text (UTF-8): valid UTF-8 as it is, anything else
    // in the code page. Valid UTF-8 is read in the code page all the same
    // when it is plainly text of the code page's script there and of
    // another script as UTF-8: "НІ" in Windows-1251 is the bytes CD B2,
    // which are also the UTF-8 of the Greek "Ͳ".
    std::string Decode(std::string_view Bytes) const;

    // Text as a field stores it. Automatic: in the code page when every
    // character fits and it reads back as itself, else as UTF-8, which
    // loses nothing. Chosen: in the code page; the characters it cannot
    // hold are told, and then nothing is to be stored. Either way, bytes
    // that would read back as other text are told (ReadsBackAs) and not to
    // be stored.
    TEncoded Encode(std::string_view Text) const;

    // The stored form of Text cut to Width bytes after its last whole
    // character that fits (and with Unstorable set as Encode sets it).
    TEncoded Fit(std::string_view Text, std::size_t Width) const;

    bool operator==(const TTagCodec&) const = default;

private:
    // Sets Encoded.ReadsBackAs when its bytes would not read back as Text.
    void CheckReadBack(TEncoded& Encoded, std::string_view Text) const;

    bool FChosen = false;
    TCodePage FPage = TCodePage::Windows1252;
};
