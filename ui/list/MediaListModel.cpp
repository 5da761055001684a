#include "list/MediaListModel.h"

#include "MediaInfoUtil.h"
#include "batch/BatchPreview.h"
#include "text/DisplayText.h"

#include <QColor>

namespace {

const QColor EvenRowColour(249, 249, 249);
const QColor OddRowColour(255, 255, 255);

} // namespace

TMediaListModel::TMediaListModel(const TMediaInfoList& List, const TBatchPreview& Preview,
                                 TRowPictures Pictures, QObject* parent)
    : QAbstractListModel(parent), FList(List), FPreview(Preview), FPictures(std::move(Pictures)) {}

void TMediaListModel::RowsChanged() {
    if (FRows > 0)
        emit dataChanged(index(0), index(FRows - 1));
}

void TMediaListModel::ResetRows(int Count) {
    beginResetModel();
    FRows = Count;
    endResetModel();
}

int TMediaListModel::rowCount(const QModelIndex& Parent) const {
    return Parent.isValid() ? 0 : FRows;
}

QIcon TMediaListModel::Picture(int Row) const {
    // The picture's shape tells the verdict; the colour only repeats it.
    if (FPreview.Active()) {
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
    switch (Role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return NameToDisplay(Entry->DisplayName());
    case Qt::DecorationRole:
        return Picture(Row);
    case DetailRole:
        return FPreview.Active() ? QVariant(FPreview.DetailOf(Row)) : QVariant();
    case DetailColourRole:
        return FPreview.Active() ? QVariant(DetailColour(Row)) : QVariant();
    case Qt::ToolTipRole:
        if (FPreview.Active())
            return FPreview.DescriptionOf(Row);
        return NameToDisplay(Entry->FileName());
    case AlwaysShowToolTipRole:
        return FPreview.Active();
    case Qt::AccessibleDescriptionRole:
        if (FPreview.Active())
            return FPreview.DescriptionOf(Row);
        // The picture says it to the eye; this says it to a screen reader.
        return Entry->Status() == msComplete     ? QStringLiteral("tag complete")
               : Entry->Status() == msIncomplete ? QStringLiteral("tag incomplete")
                                                 : QStringLiteral("no tag");
    default:
        return {};
    }
}
