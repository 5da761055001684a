#pragma once

// The rows of the media list view, read straight from the media list: the
// view holds no copy of the names, only how many rows it shows.

#include <QAbstractListModel>

class TMediaInfoList;

class TMediaListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit TMediaListModel(const TMediaInfoList& List, QObject* parent = nullptr);

    // Shows Count rows, row i standing for entry i; drops the selection.
    void ResetRows(int Count);

    int rowCount(const QModelIndex& Parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;

private:
    const TMediaInfoList& FList;
    int FRows = 0;
};
