#pragma once

// The rows of the media list view, read straight from the media list: the
// view holds no copy of the names, only how many rows it shows.

#include <QAbstractListModel>

class TBatchPreview;
class TMediaInfoList;

class TMediaListModel : public QAbstractListModel {
    Q_OBJECT
public:
    // True for a row whose tool tip shows whatever its width: while the
    // preview is on, each row's tells what will become of it.
    static constexpr int AlwaysShowToolTipRole = Qt::UserRole + 1;

    TMediaListModel(const TMediaInfoList& List, const TBatchPreview& Preview,
                    QObject* parent = nullptr);

    // Shows Count rows, row i standing for entry i; drops the selection.
    void ResetRows(int Count);
    // Every row's texts may have changed (the preview came, went or changed);
    // the selection stays.
    void RowsChanged();

    int rowCount(const QModelIndex& Parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;

private:
    const TMediaInfoList& FList;
    const TBatchPreview& FPreview;
    int FRows = 0;
};
