#include "codepage/CodePageDetection.h"

#include "codepage/Scripts.h"
#include "codepage/Utf8Text.h"

#include <uchardet/uchardet.h>

#include <memory>

namespace {

bool SaysAnything(std::string_view Field) {
    for (const char C : Field)
        if (static_cast<unsigned char>(C) >= 0x80)
            return !IsValidUtf8(Field);
    return false;
}

// Letters that Windows-1252 holds for Icelandic alone, and that Turkish
// (ğ ş ı), Vietnamese (đ ư) and other Latin code pages put in the same
// places: found in a few tags, they tell the other code page.
bool Icelandic(char32_t Code) {
    return Code == U'ð' || Code == U'Ð' || Code == U'þ' || Code == U'Þ' || Code == U'ý' ||
           Code == U'Ý';
}

// Whether Line, read in Windows-1252, reads as Western text: each
// character beyond ASCII a Latin letter, in a word that holds at least as
// many plain letters as accented ones.
bool ReadsAsWestern(std::string_view Line) {
    const std::string Text = DecodeText(Line, TCodePage::Windows1252);
    int Plain = 0, Accented = 0;
    auto WordEnds = [&] {
        const bool Western = Accented == 0 || Accented <= Plain;
        Plain = Accented = 0;
        return Western;
    };
    for (std::size_t I = 0; I < Text.size();) {
        const char32_t Code = NextCodePoint(Text, I);
        if (Code < 0x80) {
            const bool Letter = (Code >= 'A' && Code <= 'Z') || (Code >= 'a' && Code <= 'z');
            if (Letter)
                ++Plain;
            else if (!WordEnds())
                return false;
        } else if (ScriptOfLetter(Code) == TScript::Latin && !Icelandic(Code)) {
            ++Accented;
        } else {
            return false;
        }
    }
    return WordEnds();
}

} // namespace

void TCodePageDetector::Add(std::string_view Field) {
    if (!SaysAnything(Field))
        return;
    // One field a line: the detector sees each as text of its own.
    FText.append(Field);
    FText += '\n';
}

bool TCodePageDetector::CodePageOfCharset(std::string_view Charset, TCodePage& Page) {
    // What the detector may name, and the code page that reads it: a
    // standard that a Windows code page extends, or that names the same
    // letters where the languages of that code page use them (8859-2,
    // 8859-13, which the detector names for Central European and Baltic
    // text), is read as that code page. Anything else it may name (DOS and
    // Mac code pages, 8859-3, 8859-4, VISCII, mostly its mistakes on a few
    // Western fields) falls back to Windows-1252.
    static const struct {
        std::string_view Charset;
        TCodePage Page;
    } Names[] = {
        {"WINDOWS-1252", TCodePage::Windows1252},
        {"ISO-8859-1", TCodePage::Windows1252},
        {"ISO-8859-15", TCodePage::Windows1252},
        {"WINDOWS-1250", TCodePage::Windows1250},
        {"ISO-8859-2", TCodePage::Windows1250},
        {"WINDOWS-1251", TCodePage::Windows1251},
        {"KOI8-R", TCodePage::Koi8R},
        {"IBM866", TCodePage::Dos866},
        {"WINDOWS-1253", TCodePage::Windows1253},
        {"ISO-8859-7", TCodePage::Windows1253},
        {"WINDOWS-1254", TCodePage::Windows1254},
        {"ISO-8859-9", TCodePage::Windows1254},
        {"WINDOWS-1255", TCodePage::Windows1255},
        {"ISO-8859-8", TCodePage::Windows1255},
        {"WINDOWS-1256", TCodePage::Windows1256},
        {"WINDOWS-1257", TCodePage::Windows1257},
        {"ISO-8859-13", TCodePage::Windows1257},
        {"WINDOWS-1258", TCodePage::Windows1258},
        {"TIS-620", TCodePage::Windows874},
        {"ISO-8859-11", TCodePage::Windows874},
        {"WINDOWS-874", TCodePage::Windows874},
        {"SHIFT_JIS", TCodePage::ShiftJis},
        {"GB18030", TCodePage::Gbk},
        {"GB2312", TCodePage::Gbk},
        {"GBK", TCodePage::Gbk},
        {"BIG5", TCodePage::Big5},
        {"EUC-KR", TCodePage::EucKr},
        {"UHC", TCodePage::EucKr},
        {"CP949", TCodePage::EucKr},
        {"UTF-8", TCodePage::Utf8},
    };
    for (const auto& Name : Names)
        if (Name.Charset == Charset) {
            Page = Name.Page;
            return true;
        }
    return false;
}

bool TCodePageDetector::TooLittleToTell() const {
    std::size_t Beyond = 0;
    for (const char C : FText)
        Beyond += static_cast<unsigned char>(C) >= 0x80;
    if (Beyond == 0 || Beyond >= WeakBytes)
        return false;
    for (std::size_t Start = 0; Start < FText.size();) {
        const std::size_t End = FText.find('\n', Start);
        if (!ReadsAsWestern(std::string_view(FText).substr(Start, End - Start)))
            return false;
        Start = End + 1;
    }
    return true;
}

std::optional<TCodePage> TCodePageDetector::Result() const {
    if (FText.empty())
        return std::nullopt;
    if (TooLittleToTell())
        return TCodePage::Windows1252;
    const std::unique_ptr<uchardet, void (*)(uchardet_t)> Detector(uchardet_new(), uchardet_delete);
    uchardet_handle_data(Detector.get(), FText.data(), FText.size());
    uchardet_data_end(Detector.get());
    TCodePage Page = TCodePage::Windows1252;
    // A guess outside the code pages tags are found in is no better than
    // the code page most tags were written in.
    if (!CodePageOfCharset(uchardet_get_charset(Detector.get()), Page) || Page == TCodePage::Utf8)
        Page = TCodePage::Windows1252;
    return Page;
}
