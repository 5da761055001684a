#pragma once

// How the text of a list's tags is read and written: the list has one code
// page, the one the user chose or, in "Automatic", the one detected from
// its tags (Windows-1252 where none is detected).

#include "codepage/CodePage.h"

#include <optional>
#include <string>
#include <string_view>

class TTagCodec {
public:
    // Automatic, with what was detected (nothing: Windows-1252).
    static TTagCodec Automatic(std::optional<TCodePage> Detected = std::nullopt);
    static TTagCodec Chosen(TCodePage Page);

    bool IsChosen() const { return FChosen; }
    // The code page read and written.
    TCodePage Page() const { return FPage; }

    // A field's bytes as text (UTF-8): valid UTF-8 as it is, anything else
    // in the code page.
    std::string Decode(std::string_view Bytes) const;

    // Text as a field stores it. Automatic: in the code page when every
    // character fits, else as UTF-8, which loses nothing and reads back as
    // UTF-8. Chosen: in the code page; the characters it cannot hold are
    // told, and then nothing is to be stored.
    TEncoded Encode(std::string_view Text) const;

    // The stored form of Text cut to Width bytes after its last whole
    // character that fits (and with Unstorable set as Encode sets it).
    TEncoded Fit(std::string_view Text, std::size_t Width) const;

    bool operator==(const TTagCodec&) const = default;

private:
    bool FChosen = false;
    TCodePage FPage = TCodePage::Windows1252;
};
