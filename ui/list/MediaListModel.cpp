#include "list/MediaListModel.h"

#include "MediaInfoList.h"
#include "batch/BatchPreview.h"
#include "text/DisplayText.h"

TMediaListModel::TMediaListModel(const TMediaInfoList& List, const TBatchPreview& Preview,
                                 QObject* parent)
    : QAbstractListModel(parent), FList(List), FPreview(Preview) {}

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

QVariant TMediaListModel::data(const QModelIndex& Index, int Role) const {
    // The list may be changed in the middle of a batch before the rows are
    // reset; a row past its end shows nothing rather than another entry.
    const TMediaInfo* Entry = Index.row() < FRows ? FList.GetItem(Index.row()) : nullptr;
    if (!Entry)
        return {};
    switch (Role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return NameToDisplay(Entry->DisplayName());
    case Qt::ToolTipRole:
        if (FPreview.Active())
            return FPreview.DescriptionOf(Index.row());
        return NameToDisplay(Entry->FileName());
    case AlwaysShowToolTipRole:
        return FPreview.Active();
    case Qt::AccessibleDescriptionRole:
        if (FPreview.Active())
            return FPreview.DescriptionOf(Index.row());
        // The picture says it to the eye; this says it to a screen reader.
        return Entry->Status() == msComplete     ? QStringLiteral("tag complete")
               : Entry->Status() == msIncomplete ? QStringLiteral("tag incomplete")
                                                 : QStringLiteral("no tag");
    default:
        return {};
    }
}
