/*
 * Answers the view's questions about each cell from two live sources, the media list and the batch
 * preview, and keeps only a row count of its own. A request to data() settles the ground colour
 * and the row's bound first, then goes to NameData or FieldData, which ask whether the preview
 * judges before they show anything of it. Nothing here notices a change in either source: whoever
 * makes one must call ResetRows for a new count or order, or RowsChanged when only the cells'
 * contents differ.
 */
#include "list/MediaListModel.h"

#include "MediaInfoUtil.h"
#include "batch/BatchPreview.h"
#include "list/ListColumns.h"
#include "text/DisplayText.h"

#include <QColor>

namespace {

// Rows count from 0, so the first row takes the even, slightly grey colour. The delegate measures
// the theme's text colour against these two, and both must stay light for its fallback to black to
// be readable.
const QColor EvenRowColour(249, 249, 249);
const QColor OddRowColour(255, 255, 255);

// The bit of a column's field among a plan's fields; none for the folder.
std::uint8_t FieldBitOf(TListColumn Column) {
    switch (Column) {
    case TListColumn::Title:
        return tfTitle;
    case TListColumn::Artist:
        return tfArtist;
    case TListColumn::Album:
        return tfAlbum;
    case TListColumn::Year:
        return tfYear;
    case TListColumn::Track:
        return tfTrack;
    case TListColumn::Genre:
        return tfGenre;
    case TListColumn::Comment:
        return tfComment;
    // The name has no bit either. With 0 the mask test in FieldData fails, so such a cell keeps
    // the record's own text.
    default:
        break;
    }
    return 0;
}

} // namespace

// List and Preview are held by reference and must outlive the model.
TMediaListModel::TMediaListModel(const TMediaInfoList& List, const TBatchPreview& Preview,
                                 TRowPictures Pictures, QObject* parent)
    : QAbstractTableModel(parent), FList(List), FPreview(Preview), FPictures(std::move(Pictures)) {}

void TMediaListModel::RowsChanged() {
    if (FRows > 0)
        emit dataChanged(index(0, 0), index(FRows - 1, ListColumnCount - 1));
}

// The count changes between the two calls because views ask rowCount() again once endResetModel()
// signals.
void TMediaListModel::ResetRows(int Count) {
    beginResetModel();
    FRows = Count;
    endResetModel();
}

// A valid parent is a cell, and cells have no children here; giving FRows for it would nest the
// whole list under each row of the tree view.
int TMediaListModel::rowCount(const QModelIndex& Parent) const {
    return Parent.isValid() ? 0 : FRows;
}

int TMediaListModel::columnCount(const QModelIndex& Parent) const {
    return Parent.isValid() ? 0 : ListColumnCount;
}

QVariant TMediaListModel::headerData(int Section, Qt::Orientation Orientation, int Role) const {
    if (Orientation != Qt::Horizontal || Section < 0 || Section >= ListColumnCount)
        return {};
    switch (Role) {
    case Qt::DisplayRole:
        return ColumnTitle(static_cast<TListColumn>(Section));
    case Qt::InitialSortOrderRole:
        return Qt::AscendingOrder;
    default:
        return {};
    }
}

QIcon TMediaListModel::Picture(int Row) const {
    // The picture's shape tells the verdict; the colour only repeats it.
    if (FPreview.Judges()) {
        switch (FPreview.VerdictOf(Row)) {
        case TVerdict::Change:
            return FPictures.WillChange;
        case TVerdict::Fail:
            return FPictures.WillFail;
        case TVerdict::Unchanged:
            break;
        }
        return FPictures.Unchanged;
    }
    // data() has already found this row's entry before NameData comes here, hence no null check.
    switch (FList.GetItem(Row)->Status()) {
    case msComplete:
        return FPictures.Complete;
    case msIncomplete:
        return FPictures.Incomplete;
    case msNoTag:
        break;
    }
    return FPictures.NoTag;
}

QColor TMediaListModel::DetailColour(int Row) const {
    switch (FPreview.VerdictOf(Row)) {
    case TVerdict::Change:
        return QColor(0, 110, 40);
    case TVerdict::Fail:
        return QColor(176, 20, 20);
    case TVerdict::Unchanged:
        break;
    }
    return QColor(96, 96, 96);
}

QVariant TMediaListModel::data(const QModelIndex& Index, int Role) const {
    const int Row = Index.row();
    // The ground alternates also under a row that shows nothing.
    if (Role == Qt::BackgroundRole)
        return Row % 2 ? OddRowColour : EvenRowColour;
    // The list may be changed in the middle of a batch before the rows are
    // reset; a row past its end shows nothing rather than another entry.
    const TMediaInfo* Entry = Row < FRows ? FList.GetItem(Row) : nullptr;
    if (!Entry)
        return {};
    if (Index.column() == static_cast<int>(TListColumn::Name))
        return NameData(*Entry, Row, Role);
    return FieldData(*Entry, Row, Index.column(), Role);
}

QVariant TMediaListModel::NameData(const TMediaInfo& Entry, int Row, int Role) const {
    switch (Role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return NameToDisplay(Entry.DisplayName());
    case Qt::DecorationRole:
        return Picture(Row);
    case DetailRole:
        // An invalid QVariant makes the delegate draw the name alone; an empty string would count
        // as valid and still draw the arrow.
        return FPreview.Judges() ? QVariant(FPreview.DetailOf(Row)) : QVariant();
    case DetailColourRole:
        return FPreview.Judges() ? QVariant(DetailColour(Row)) : QVariant();
    case Qt::ToolTipRole:
        if (FPreview.Judges())
            return FPreview.DescriptionOf(Row);
        return NameToDisplay(Entry.FileName());
    case AlwaysShowToolTipRole:
        return FPreview.Judges();
    case Qt::AccessibleDescriptionRole:
        if (FPreview.Judges())
            return FPreview.DescriptionOf(Row);
        // The picture says it to the eye; this says it to a screen reader.
        return Entry.Status() == msComplete     ? QStringLiteral("tag complete")
               : Entry.Status() == msIncomplete ? QStringLiteral("tag incomplete")
                                                : QStringLiteral("no tag");
    default:
        return {};
    }
}

QVariant TMediaListModel::FieldData(const TMediaInfo& Entry, int Row, int Column, int Role) const {
    const auto Field = static_cast<TListColumn>(Column);
    // Under the preview of a tag method, a field it writes shows the value
    // it will have, in the colour of a change.
    std::uint8_t Fields = 0;
    const TID3v1Tag* Planned = FPreview.Judges() ? FPreview.PlannedTagOf(Row, Fields) : nullptr;
    // Fields is read only after PlannedTagOf has had it. With tfTitle | tfYear in it, the Title
    // and Year cells show the plan and the Artist cell the record.
    const bool Written = Planned && (Fields & FieldBitOf(Field));
    switch (Role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return Written ? FieldCellText(*Planned, Field) : CellText(Entry, Field);
    case Qt::AccessibleTextRole:
        return Written ? "will be: " + FieldCellText(*Planned, Field) : CellText(Entry, Field);
    case DetailColourRole:
        // An invalid value leaves the delegate's ordinary text colour in place.
        return Written ? QVariant(DetailColour(Row)) : QVariant();
    default:
        return {};
    }
}
