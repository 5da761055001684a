#include "desktop/FileDialogRoom.h"

#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QListView>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <functional>
#include <utility>

namespace {

// The children are found by the names Qt's dialog gives them; a Qt that
// names them otherwise leaves the dialog as Qt made it.
void WidenToContents(QFileDialog* Dialog) {
    if (auto* Tree = Dialog->findChild<QTreeView*>("treeView")) {
        QHeaderView* Header = Tree->header();
        // QTreeView hides its override; it is reached as the view's.
        const QAbstractItemView* View = Tree;
        for (int Column = 1; Column < Header->count(); ++Column) {
            if (Header->isSectionHidden(Column))
                continue;
            Header->resizeSection(
                Column, std::max({Header->sectionSize(Column), View->sizeHintForColumn(Column),
                                  Header->sectionSizeHint(Column)}));
        }
    }
    auto* Sidebar = Dialog->findChild<QListView*>("sidebar");
    auto* Splitter = Dialog->findChild<QSplitter*>("splitter");
    if (!Sidebar || !Splitter || Splitter->count() < 2 || Splitter->widget(0) != Sidebar)
        return;
    const int Wanted = Sidebar->sizeHintForColumn(0) + 2 * Sidebar->frameWidth() +
                       Sidebar->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    QList<int> Sizes = Splitter->sizes();
    if (Sizes.at(0) >= Wanted || Sizes.at(1) <= Wanted - Sizes.at(0))
        return;
    Sizes[1] -= Wanted - Sizes.at(0);
    Sizes[0] = Wanted;
    Splitter->setSizes(Sizes);
}

// Calls Then once the watched window has been shown and laid out.
class TWhenShown : public QObject {
public:
    TWhenShown(QObject* Parent, std::function<void()> Then)
        : QObject(Parent), FThen(std::move(Then)) {}

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        if (Event->type() == QEvent::Show)
            QTimer::singleShot(0, this, FThen);
        return QObject::eventFilter(Watched, Event);
    }

private:
    std::function<void()> FThen;
};

} // namespace

void GiveFileDialogRoom(QFileDialog* Dialog) {
    Dialog->resize(Dialog->size().expandedTo(QSize(760, 460)));
    // The side bar is given room once the dialog is laid out on screen; the
    // rows of a folder reach the view a moment after it has been read.
    auto* WhenShown = new TWhenShown(Dialog, [Dialog] { WidenToContents(Dialog); });
    Dialog->installEventFilter(WhenShown);
    if (auto* Model = Dialog->findChild<QFileSystemModel*>())
        QObject::connect(Model, &QFileSystemModel::directoryLoaded, Dialog, [Dialog] {
            QTimer::singleShot(0, Dialog, [Dialog] { WidenToContents(Dialog); });
        });
}
