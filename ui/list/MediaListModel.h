#pragma once

// The rows of the media list view, read straight from the media list: the
// view holds no copy of the names, only how many rows it shows. Each cell
// tells all it shows through its roles: the name, the picture of its tag's
// status or of the preview's verdict, the preview's detail, the fields of
// the record (under the preview, those a tag method will write) and the
// colours. A cell is read only when it is painted.

#include <QAbstractTableModel>
#include <QIcon>

class TBatchPreview;
class TMediaInfo;
class TMediaInfoList;

// The 16 x 16 pictures of the rows: a tag's status, or while the preview is
// on, what becomes of the file.
struct TRowPictures {
    QIcon Complete, Incomplete, NoTag;
    QIcon WillChange, Unchanged, WillFail;
};

class TMediaListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum TRole {
        // True for a row whose tool tip shows whatever its width: while the
        // preview is on, each row's tells what will become of it.
        AlwaysShowToolTipRole = Qt::UserRole + 1,
        // While the preview is on: the new name, the tag to be written or
        // why nothing happens (a QString); nothing otherwise.
        DetailRole,
        // The colour of the detail, which repeats its verdict.
        DetailColourRole,
    };

    TMediaListModel(const TMediaInfoList& List, const TBatchPreview& Preview, TRowPictures Pictures,
                    QObject* parent = nullptr);

    // Shows Count rows, row i standing for entry i; drops the selection.
    void ResetRows(int Count);
    // Every row's texts may have changed (the preview came, went or changed);
    // the selection stays.
    void RowsChanged();

    int rowCount(const QModelIndex& Parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& Parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation,
                        int Role = Qt::DisplayRole) const override;

private:
    QVariant NameData(const TMediaInfo& Entry, int Row, int Role) const;
    QVariant FieldData(const TMediaInfo& Entry, int Row, int Column, int Role) const;
    QIcon Picture(int Row) const;
    QColor DetailColour(int Row) const;

    const TMediaInfoList& FList;
    const TBatchPreview& FPreview;
    TRowPictures FPictures;
    int FRows = 0;
};
