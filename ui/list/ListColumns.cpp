/*
 * Turns a row of the list into the text of its cells, and gives each column its title, first width
 * and kind. CellText takes the name and the folder from the entry itself and hands the other
 * columns to FieldCellText, provided the entry's record is an ID3v1 tag. FieldCellText needs
 * nothing but a tag, so it can be called without an entry.
 */
#include "list/ListColumns.h"

#include "MediaInfo.h"
#include "names/PathRules.h"
#include "tags/Genres.h"
#include "text/DisplayText.h"

namespace {

struct TColumnInfo {
    const char* Title;
    int FirstWidth;
};

// In the order of TListColumn.
constexpr TColumnInfo Columns[ListColumnCount] = {
    {"Name", 200}, {"Title", 140}, {"Artist", 120},  {"Album", 120},  {"Year", 44},
    {"Track", 44}, {"Genre", 80},  {"Comment", 120}, {"Folder", 240},
};

// The enum's value is the index, so a column added or moved in TListColumn needs the same change
// in Columns and in ListColumnCount. A row left out at the end would have a null title and a width
// of 0.
const TColumnInfo& InfoOf(TListColumn Column) {
    return Columns[static_cast<int>(Column)];
}

} // namespace

QString ColumnTitle(TListColumn Column) {
    return QString::fromLatin1(InfoOf(Column).Title);
}

int ColumnFirstWidth(TListColumn Column) {
    return InfoOf(Column).FirstWidth;
}

bool IsNumberColumn(TListColumn Column) {
    return Column == TListColumn::Year || Column == TListColumn::Track;
}

QString FieldCellText(const TID3v1Tag& Tag, TListColumn Column) {
    switch (Column) {
    case TListColumn::Title:
        return NameToDisplay(TagFieldView(Tag.Title));
    case TListColumn::Artist:
        return NameToDisplay(TagFieldView(Tag.Artist));
    case TListColumn::Album:
        return NameToDisplay(TagFieldView(Tag.Album));
    case TListColumn::Year:
        return NameToDisplay(TagFieldView(Tag.Year));
    case TListColumn::Comment:
        // An ID3v1.1 comment ends at byte 28, where the zero before the
        // track stands.
        return NameToDisplay(TagFieldView(Tag.Comment));
    case TListColumn::Track: {
        // Zero means no track here and leaves the cell empty, while 7 shows as "7".
        const int Track = TrackOf(Tag);
        return Track ? QString::number(Track) : QString();
    }
    case TListColumn::Genre:
        return QString::fromStdString(GenreText(Tag.Genre));
    // Neither is a field of the tag, so both give an empty text. Without a default, a compiler
    // that checks switches can point out a new column not handled here.
    case TListColumn::Name:
    case TListColumn::Folder:
        break;
    }
    return {};
}

QString CellText(const TMediaInfo& Entry, TListColumn Column) {
    switch (Column) {
    case TListColumn::Name:
        return NameToDisplay(Entry.DisplayName());
    case TListColumn::Folder: {
        std::string Folder = FolderPart(Entry.Path().FolderPrefix());
        return NameToDisplay(Folder);
    }
    // Only the field columns go on to read the tag; the name and the folder have returned by now.
    default:
        break;
    }
    // A file without a tag has audio in its last 128 bytes, not fields.
    const TID3v1Tag Tag = Entry.Tag();
    return IsID3v1Tag(Tag) ? FieldCellText(Tag, Column) : QString();
}
