#pragma once

// The code pages in which ID3v1 tags are found. A tag stores bytes and
// never says in which code page; Windows programs wrote them in the code
// page of the machine they ran on. Text on this side of the conversion is
// always UTF-8.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class TCodePage : std::uint8_t {
    Windows1252,
    Windows1250,
    Windows1251,
    Koi8R,
    Dos866,
    Windows1253,
    Windows1254,
    Windows1255,
    Windows1256,
    Windows1257,
    Windows1258,
    Windows874,
    ShiftJis,
    Gbk,
    Big5,
    EucKr,
    Utf8,
};

struct TCodePageInfo {
    TCodePage Page;
    const char* Script; // "Cyrillic"
    const char* Name;   // "Windows-1251", as a user knows it
    const char* Iconv;  // the converter's name for it
    const char* Key;    // a stable name to remember the choice by
};

// Every code page, in the order a menu offers them: by script.
const std::vector<TCodePageInfo>& CodePages();
const TCodePageInfo& InfoOf(TCodePage Page);
// "Cyrillic (Windows-1251)"
std::string CodePageText(TCodePage Page);
// The code page of Key, false when none has it.
bool CodePageOfKey(std::string_view Key, TCodePage& Page);

// Bytes in Page as UTF-8; a byte or sequence that means nothing in Page
// becomes U+FFFD, so nothing is dropped from view.
std::string DecodeText(std::string_view Bytes, TCodePage Page);

struct TEncoded {
    std::string Bytes;
    // The characters Page cannot hold, each once, in UTF-8, in the order
    // met; empty when all of the text is in Bytes.
    std::string Unstorable;
    bool Cut = false; // cut to a width (TTagCodec::Fit)
    // What Bytes would read back as, when that is other text than was
    // given (TTagCodec): such bytes are never to be stored.
    std::string ReadsBackAs;
    bool Refused() const { return !Unstorable.empty() || !ReadsBackAs.empty(); }
    // Stored as UTF-8 because the code page could not hold it (Automatic).
    bool AsUtf8 = false;
};

// UTF-8 text in Page. Text that is not valid UTF-8 is taken as it is.
TEncoded EncodeText(std::string_view Utf8, TCodePage Page);

// Adds to Unstorable each character of More (UTF-8) that it does not hold
// yet: what cannot be stored is told once, however often it stands.
void AddUnstorable(std::string& Unstorable, std::string_view More);

// The first code page of CodePages() that holds every character of every
// text of Texts (UTF-8), UTF-8 aside; nothing when none does.
std::optional<TCodePage> PageThatHolds(const std::vector<std::string>& Texts);
