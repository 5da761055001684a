/*
 * Translates between genre bytes and names through one cached copy of TagLib's list, and shortens
 * comments to make room for a track. Both directions stop at 192 entries, however long the
 * library's list is.
 */
#include "tags/Genres.h"

#include "codepage/Utf8Text.h"

#include <taglib/id3v1genres.h>

#include <algorithm>
#include <cctype>
#include <vector>

namespace {

// TagLib's list, once, as UTF-8 (the names are ASCII).
const std::vector<std::string>& Names() {
    // Built on the first call and kept until the program ends, so the views GenreName returns stay
    // valid.
    static const std::vector<std::string> List = [] {
        std::vector<std::string> Made;
        for (const TagLib::String& Name : TagLib::ID3v1::genreList())
            Made.push_back(Name.to8Bit(true));
        return Made;
    }();
    return List;
}

std::string Lower(std::string Text) {
    // tolower is undefined for negative values, which a plain char may hold; hence the unsigned
    // parameter.
    std::transform(Text.begin(), Text.end(), Text.begin(),
                   [](unsigned char C) { return static_cast<char>(std::tolower(C)); });
    return Text;
}

bool AllDigits(const std::string& Text) {
    return !Text.empty() &&
           std::all_of(Text.begin(), Text.end(), [](unsigned char C) { return std::isdigit(C); });
}

} // namespace

std::string_view GenreName(unsigned char Genre) {
    return Genre < Names().size() && Genre < 192 ? std::string_view(Names()[Genre])
                                                 : std::string_view();
}

std::string GenreText(unsigned char Genre) {
    if (Genre == NoGenre)
        return {};
    const std::string_view Name = GenreName(Genre);
    return Name.empty() ? std::to_string(Genre) : std::string(Name);
}

int ID3v1GenreOf(const std::string& Name) {
    std::string Number = Name;
    // "(17)" has four characters and becomes "17"; "()" is left alone.
    if (Number.size() > 2 && Number.front() == '(' && Number.back() == ')')
        Number = Number.substr(1, Number.size() - 2);
    // At most three digits, so stoi can't overflow: "017" gives 17, "200" gives 255. Longer
    // numbers fall through to the name search.
    if (AllDigits(Number) && Number.size() <= 3) {
        const int Index = std::stoi(Number);
        return Index <= 191 ? Index : 255;
    }
    // Name is searched with its parentheses, not the stripped Number.
    const std::string Wanted = Lower(Name);
    for (std::size_t I = 0; I < Names().size() && I < 192; ++I)
        if (Lower(Names()[I]) == Wanted)
            return static_cast<int>(I);
    return 255;
}

bool CutCommentForTrack(char (&Comment)[30]) {
    const std::string_view Text = TagFieldView(Comment);
    if (Text.size() <= 28)
        return false;
    // Kept may be below 28: when a two-byte character starts at byte 27, Kept is 27 and byte 27 is
    // zeroed.
    const std::size_t Kept = FitToWidth(Text, 28).size();
    std::fill(Comment + Kept, Comment + 28, '\0');
    return true;
}
