/*
 * Converts tag text between its code page and UTF-8 through iconv. DecodeText and EncodeText hand
 * plain ASCII back as it is; otherwise they take a converter from the shared TConverters and run
 * Convert, whose callback says what an unconvertible input becomes and how much of it to skip.
 * InfoOf and the converter tables are indexed by the value of TCodePage, so Pages must keep the
 * order of that enum. The converters carry state and are used without a lock, so two threads must
 * not convert at once.
 */
#include "codepage/CodePage.h"

#include <algorithm>

#include "codepage/Utf8Text.h"

#include <array>
#include <cerrno>
#include <iconv.h>

namespace {

// The Windows forms of the East Asian code pages are what Windows programs
// wrote: supersets of the standards they are named after.
const std::vector<TCodePageInfo> Pages = {
    {TCodePage::Windows1252, "Western", "Windows-1252", "CP1252", "windows-1252"},
    {TCodePage::Windows1250, "Central European", "Windows-1250", "CP1250", "windows-1250"},
    {TCodePage::Windows1251, "Cyrillic", "Windows-1251", "CP1251", "windows-1251"},
    {TCodePage::Koi8R, "Cyrillic", "KOI8-R", "KOI8-R", "koi8-r"},
    {TCodePage::Dos866, "Cyrillic", "DOS 866", "CP866", "cp866"},
    {TCodePage::Windows1253, "Greek", "Windows-1253", "CP1253", "windows-1253"},
    {TCodePage::Windows1254, "Turkish", "Windows-1254", "CP1254", "windows-1254"},
    {TCodePage::Windows1255, "Hebrew", "Windows-1255", "CP1255", "windows-1255"},
    {TCodePage::Windows1256, "Arabic", "Windows-1256", "CP1256", "windows-1256"},
    {TCodePage::Windows1257, "Baltic", "Windows-1257", "CP1257", "windows-1257"},
    {TCodePage::Windows1258, "Vietnamese", "Windows-1258", "CP1258", "windows-1258"},
    {TCodePage::Windows874, "Thai", "Windows-874", "CP874", "windows-874"},
    {TCodePage::ShiftJis, "Japanese", "Shift_JIS", "CP932", "shift_jis"},
    {TCodePage::Gbk, "Chinese Simplified", "GBK", "CP936", "gbk"},
    {TCodePage::Big5, "Chinese Traditional", "Big5", "CP950", "big5"},
    {TCodePage::EucKr, "Korean", "EUC-KR", "CP949", "euc-kr"},
    {TCodePage::Utf8, "Unicode", "UTF-8", "UTF-8", "utf-8"},
};

// One converter each way per code page, opened on first use and kept: an
// open costs more than the conversion of a field.
class TConverters {
public:
    ~TConverters() {
        for (auto* Table : {&FFrom, &FTo})
            for (iconv_t Cd : *Table)
                if (Cd != Closed)
                    iconv_close(Cd);
    }
    // Bytes in Page to UTF-8, and back.
    iconv_t Decoder(TCodePage Page) { return Get(FFrom, Page, "UTF-8", InfoOf(Page).Iconv); }
    iconv_t Encoder(TCodePage Page) { return Get(FTo, Page, InfoOf(Page).Iconv, "UTF-8"); }

private:
    // Also what iconv_open returns on failure, so a converter that could not be opened is tried
    // again at the next call.
    static inline const iconv_t Closed = reinterpret_cast<iconv_t>(-1);
    using TTable = std::array<iconv_t, 17>;
    iconv_t Get(TTable& Table, TCodePage Page, const char* To, const char* From) {
        // One place for each of the 17 values of TCodePage; the index is not checked, so a new
        // value needs a larger table.
        iconv_t& Cd = Table[static_cast<std::size_t>(Page)];
        if (Cd == Closed)
            Cd = iconv_open(To, From);
        else
            iconv(Cd, nullptr, nullptr, nullptr, nullptr); // a fresh state
        return Cd;
    }
    // Filled before use, since a std::array of handles starts with indeterminate values that Get
    // would take for open converters.
    TTable FFrom = Filled(), FTo = Filled();
    static TTable Filled() {
        TTable Table;
        Table.fill(Closed);
        return Table;
    }
};

TConverters& Converters() {
    static TConverters Shared;
    return Shared;
}

constexpr std::string_view Replacement = "\xEF\xBF\xBD";

// Converts In through Cd into Out; calls Bad(Consumed) for an input that
// does not convert, which says how many bytes of In it stands for.
template <class F> void Convert(iconv_t Cd, std::string_view In, std::string& Out, F&& Bad) {
    char Buffer[256];
    char* Source = const_cast<char*>(In.data());
    std::size_t Left = In.size();
    while (Left > 0) {
        char* Target = Buffer;
        std::size_t Room = sizeof Buffer;
        // Output comes in pieces of up to 256 bytes: E2BIG only means the buffer is full, and the
        // next turn goes on where Source now stands.
        const std::size_t Done = iconv(Cd, &Source, &Left, &Target, &Room);
        Out.append(Buffer, static_cast<std::size_t>(Target - Buffer));
        if (Done != static_cast<std::size_t>(-1) || errno == E2BIG)
            continue;
        // EILSEQ: no character here; EINVAL: one cut short at the end.
        const bool CutShort = errno == EINVAL;
        // A converter may hold the character before back, in case a mark
        // that combines with it follows (Hebrew, Vietnamese): it comes out
        // first.
        Target = Buffer;
        Room = sizeof Buffer;
        iconv(Cd, nullptr, nullptr, &Target, &Room);
        Out.append(Buffer, static_cast<std::size_t>(Target - Buffer));
        // Must be from 1 to Left: 0 would repeat the same input forever, and more would make Left
        // wrap around.
        const std::size_t Skip = Bad(std::string_view(Source, Left), CutShort);
        Source += Skip;
        Left -= Skip;
    }
    // The last letter may still be held back when the input ends, and would be missing without
    // this.
    char* Target = Buffer;
    std::size_t Room = sizeof Buffer;
    iconv(Cd, nullptr, nullptr, &Target, &Room);
    Out.append(Buffer, static_cast<std::size_t>(Target - Buffer));
}

} // namespace

const std::vector<TCodePageInfo>& CodePages() {
    return Pages;
}

const TCodePageInfo& InfoOf(TCodePage Page) {
    return Pages.at(static_cast<std::size_t>(Page));
}

std::string CodePageText(TCodePage Page) {
    const TCodePageInfo& Info = InfoOf(Page);
    return std::string(Info.Script) + " (" + Info.Name + ")";
}

bool CodePageOfKey(std::string_view Key, TCodePage& Page) {
    for (const TCodePageInfo& Info : Pages)
        if (Key == Info.Key) {
            Page = Info.Page;
            return true;
        }
    return false;
}

std::string DecodeText(std::string_view Bytes, TCodePage Page) {
    if (IsAscii(Bytes))
        return std::string(Bytes);
    std::string Text;
    Text.reserve(Bytes.size() * 2);
    const iconv_t Cd = Converters().Decoder(Page);
    if (Cd == reinterpret_cast<iconv_t>(-1))
        return Latin1ToUtf8(Bytes);
    Convert(Cd, Bytes, Text, [&Text](std::string_view Rest, bool CutShort) {
        Text += Replacement;
        // A bad byte costs only itself: the bytes 41 81 42 in Windows-1252, which has no 81, give
        // A, U+FFFD, B. A sequence cut short at the end becomes one mark as a whole.
        return CutShort ? Rest.size() : std::size_t{1};
    });
    return Text;
}

TEncoded EncodeText(std::string_view Utf8, TCodePage Page) {
    TEncoded Result;
    if (IsAscii(Utf8) || Page == TCodePage::Utf8 || !IsValidUtf8(Utf8)) {
        Result.Bytes = std::string(Utf8);
        return Result;
    }
    const iconv_t Cd = Converters().Encoder(Page);
    Convert(Cd, Utf8, Result.Bytes, [&Result](std::string_view Rest, bool) {
        // The whole character is skipped and Bytes gets nothing for it: "ж" for Windows-1252 is
        // two bytes, both going to Unstorable. Skipping one would leave a stray byte to be refused
        // next.
        const std::size_t Length = std::max<std::size_t>(Utf8SequenceLength(Rest, 0), 1);
        AddUnstorable(Result.Unstorable, Rest.substr(0, Length));
        return Length;
    });
    return Result;
}

void AddUnstorable(std::string& Unstorable, std::string_view More) {
    for (std::size_t I = 0, Length; I < More.size(); I += Length) {
        Length = std::max<std::size_t>(Utf8SequenceLength(More, I), 1);
        // Compared as whole characters: with "ж" held, adding "жш" leaves "жш".
        const std::string_view Char = More.substr(I, Length);
        if (Unstorable.find(Char) == std::string::npos)
            Unstorable += Char;
    }
}

// Goes in table order, so "ж" gives Windows-1251 and KOI8-R is not reached. No texts at all, or
// only ASCII, give Windows-1252.
std::optional<TCodePage> PageThatHolds(const std::vector<std::string>& Texts) {
    for (const TCodePageInfo& Info : CodePages()) {
        // UTF-8 would hold every text, and the empty result could never occur.
        if (Info.Page == TCodePage::Utf8)
            continue;
        const bool Holds =
            std::all_of(Texts.begin(), Texts.end(), [&Info](const std::string& Text) {
                return EncodeText(Text, Info.Page).Unstorable.empty();
            });
        if (Holds)
            return Info.Page;
    }
    return std::nullopt;
}
