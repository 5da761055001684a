#pragma once

// The ID3v1 record: the last 128 bytes of an MP3 file, and the rules by which
// its fixed-width text fields become text and back.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

struct TID3v1Tag {
    char Header[3];
    char Title[30];
    char Artist[30];
    char Album[30];
    char Year[4];
    char Comment[30];
    unsigned char Genre;
};

static_assert(sizeof(TID3v1Tag) == 128, "an ID3v1 record is exactly 128 bytes");
static_assert(std::is_trivially_copyable_v<TID3v1Tag>, "records are copied as raw bytes");

inline constexpr std::size_t ID3v1TagSize = sizeof(TID3v1Tag);

// The field's bytes up to the first zero byte; the whole field when it holds
// none (a full 30-byte title is not terminated).
template <std::size_t N> std::string_view TagFieldView(const char (&Field)[N]) {
    const void* End = std::memchr(Field, '\0', N);
    return std::string_view(
        Field, End ? static_cast<std::size_t>(static_cast<const char*>(End) - Field) : N);
}

// The same text as a string of its own.
template <std::size_t N> std::string TagFieldToStr(const char (&Field)[N]) {
    return std::string(TagFieldView(Field));
}

// The first N bytes of Text, zero bytes after a shorter one. A longer text is
// cut without a mark, even inside a multi-byte character.
template <std::size_t N> void StrToTagField(std::string_view Text, char (&Field)[N]) {
    const std::size_t Count = std::min(Text.size(), N);
    std::memcpy(Field, Text.data(), Count);
    std::memset(Field + Count, 0, N - Count);
}

// A record is a tag exactly when its header reads "TAG", case significant.
bool IsID3v1Tag(const TID3v1Tag& Tag);
// Whether a file of FileSize bytes whose last 128 bytes (zero bytes where
// it has fewer) are End ends in a tag: a short file that starts with "TAG"
// does not.
bool EndsInID3v1Tag(std::int64_t FileSize, const TID3v1Tag& End);

// Drops every byte of code 32 or below from both ends of Text; bytes of 128
// and above are letters of some code page and stay.
std::string_view TrimControlAndBlanks(std::string_view Text);

// Rewrites a text field as its trimmed text followed by zero bytes only.
// Runs for every field of every file a refresh reads, so it stays in place.
template <std::size_t N> void TrimTagField(char (&Field)[N]) {
    const std::string_view Text = TrimControlAndBlanks(TagFieldView(Field));
    std::memmove(Field, Text.data(), Text.size());
    std::memset(Field + Text.size(), 0, N - Text.size());
}

// Trims title, artist and album, as every record read from a file is.
template <class T> void TrimTextFields(T& Tag) {
    TrimTagField(Tag.Title);
    TrimTagField(Tag.Artist);
    TrimTagField(Tag.Album);
}

// A record of 128 zero bytes.
inline TID3v1Tag EmptyID3v1Tag() {
    TID3v1Tag Tag;
    std::memset(&Tag, 0, sizeof Tag);
    return Tag;
}

// The genre byte that names no genre.
inline constexpr unsigned char NoGenre = 255;

// The record a save starts from: Copy itself when it is a tag. A file
// without one has audio in its last 128 bytes; taking year, comment and
// genre from them would write noise, so it starts from empty fields and no
// genre.
TID3v1Tag TagToEdit(const TID3v1Tag& Copy);
