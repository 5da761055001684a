/*
 * Lays out a window of fixed positions by adding shares of its growth to the geometry each control
 * had at first. The constructor records those geometries and the base size, and only then restores
 * the saved size; it moves no control itself, which is left to Follow. Follow works from the
 * records and not from where the controls stand now, so repeated calls do not add up. Remember
 * writes the size that the next run's constructor reads.
 */
#include "desktop/WindowGrowth.h"

#include <QSettings>
#include <QWidget>

namespace {

const char* const SizeKey = "window/size";

} // namespace

TWindowGrowth::TWindowGrowth(QWidget* Window) : FWindow(Window), FBase(Window->size()) {
    using S = TShare;
    struct TRule {
        const char* Name;
        TShare MoveX, GrowWidth, MoveY, GrowHeight;
    };
    // The media list's group and the list in it take the upper two thirds
    // of the added height, the progress bar and the log move down by as
    // much, and the log takes the rest.
    const TRule Rules[] = {
        {"rgRenameMethod", S::None, S::All, S::None, S::None},
        {"grpMediaList", S::None, S::All, S::None, S::Upper},
        {"ToolBar1", S::None, S::All, S::None, S::None},
        {"btnCodePage", S::All, S::None, S::None, S::None},
        {"lstMediaNames", S::None, S::All, S::None, S::Upper},
        {"pbRenameProgress", S::None, S::All, S::Upper, S::None},
        {"lstLog", S::None, S::All, S::Upper, S::Lower},
        {"bvlBottom", S::None, S::All, S::All, S::None},
        {"btnAbout", S::None, S::None, S::All, S::None},
        {"btnRename", S::All, S::None, S::All, S::None},
        {"btnCancel", S::All, S::None, S::All, S::None},
    };
    // A name with no matching control is passed over, so Follow never meets a null one.
    for (const TRule& Rule : Rules)
        if (auto* Control = Window->findChild<QWidget*>(Rule.Name))
            FPlaced.push_back({Control, Control->geometry(), Rule.MoveX, Rule.GrowWidth, Rule.MoveY,
                               Rule.GrowHeight});
    Window->setMinimumSize(FBase);
    Window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    const QSize Last = QSettings("corvane", "corvane").value(SizeKey).toSize();
    // With nothing saved the size read is invalid and the window keeps its first one. A saved side
    // shorter than the base is raised to it.
    if (Last.isValid())
        Window->resize(Last.expandedTo(FBase));
}

void TWindowGrowth::Follow() {
    const int Wider = std::max(0, FWindow->width() - FBase.width());
    const int Taller = std::max(0, FWindow->height() - FBase.height());
    // The division rounds down and Lower takes the difference, so the two shares always make up
    // the whole: 100 added pixels give 66 and 34.
    const int Upper = Taller * 2 / 3;
    auto Of = [&](TShare Share, int Added) {
        switch (Share) {
        case TShare::None:
            return 0;
        case TShare::All:
            return Added;
        case TShare::Upper:
            return Upper;
        case TShare::Lower:
            return Taller - Upper;
        }
        return 0;
    };
    for (const TPlaced& Placed : FPlaced)
        Placed.Control->setGeometry(Placed.Base.x() + Of(Placed.MoveX, Wider),
                                    Placed.Base.y() + Of(Placed.MoveY, Taller),
                                    Placed.Base.width() + Of(Placed.GrowWidth, Wider),
                                    Placed.Base.height() + Of(Placed.GrowHeight, Taller));
}

void TWindowGrowth::Remember() const {
    // A maximized or full-screen window is remembered by the size it would return to, not by the
    // one that fills the screen.
    const QSize Size = FWindow->isMaximized() || FWindow->isFullScreen()
                           ? FWindow->normalGeometry().size()
                           : FWindow->size();
    if (Size.isValid())
        QSettings("corvane", "corvane").setValue(SizeKey, Size);
}
