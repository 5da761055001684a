#include "MediaListModel.h"

#include "DisplayText.h"
#include "MediaInfoList.h"

TMediaListModel::TMediaListModel(const TMediaInfoList& List, QObject* parent)
    : QAbstractListModel(parent), FList(List) {}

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
        return BytesToDisplay(Entry->DisplayName());
    case Qt::ToolTipRole:
        return BytesToDisplay(Entry->FileName());
    case Qt::AccessibleDescriptionRole:
        // The picture says it to the eye; this says it to a screen reader.
        return Entry->Status() == msComplete     ? QStringLiteral("tag complete")
               : Entry->Status() == msIncomplete ? QStringLiteral("tag incomplete")
                                                 : QStringLiteral("no tag");
    default:
        return {};
    }
}
