#pragma once

// Which code page a list's tags were written in, worked out from their
// bytes with Mozilla's detector (uchardet). Only fields that are neither
// ASCII nor valid UTF-8 say anything: the others read alike in every code
// page.

#include "codepage/CodePage.h"

#include <optional>
#include <string>
#include <string_view>

class TCodePageDetector {
public:
    // Takes one field's bytes into account, when they say anything.
    void Add(std::string_view Field);
    // The code page the fields were most likely written in: one of
    // CodePages(), Windows-1252 for a guess outside them, or where the
    // fields say too little to tell (TooLittleToTell); nothing when no
    // field said anything.
    std::optional<TCodePage> Result() const;
    // Whether the fields are too few to tell their code page from
    // Windows-1252: fewer than WeakBytes bytes beyond ASCII, which read in
    // Windows-1252 as Western words do (a few accented Latin letters among
    // plain ones). A handful of "Motörhead" and "Déjà Vu" read as well in
    // Central European or Baltic code pages; text of another script reads
    // in Windows-1252 as words made of accented letters alone, and is told.
    bool TooLittleToTell() const;
    static constexpr std::size_t WeakBytes = 24;

    // The detector's own answer for Text ("WINDOWS-1251"), as the code page
    // it stands for; false for one outside CodePages().
    static bool CodePageOfCharset(std::string_view Charset, TCodePage& Page);

private:
    std::string FText;
};
