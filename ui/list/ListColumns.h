#pragma once

// The columns of the media list: the row's name, the seven fields of its
// ID3v1 record and its folder, each as a cell shows it.

#include "ID3v1Tag.h"

#include <QString>
#include <QStringList>

class TMediaInfo;

enum class TListColumn {
    Name,
    Title,
    Artist,
    Album,
    Year,
    Track,
    Genre,
    Comment,
    Folder,
};
inline constexpr int ListColumnCount = 9;

// The header's text of a column.
QString ColumnTitle(TListColumn Column);
// The width a column has at first start.
int ColumnFirstWidth(TListColumn Column);

// What a field of Tag shows in its cell: the text read as the list's tags
// are, the track as a plain number (empty for ID3v1.0), the genre by its
// name (a byte that names none as its number, nothing for 255). Only the
// seven field columns.
QString FieldCellText(const TID3v1Tag& Tag, TListColumn Column);
// What Entry's cell in Column shows; the fields are empty where the file
// has no tag.
QString CellText(const TMediaInfo& Entry, TListColumn Column);

// Whether Column holds a number and sorts as one.
bool IsNumberColumn(TListColumn Column);
