// The keys every desktop user expects, and the names a screen reader reads.
// Neither changes the window's layout or its focus order.

#include "MainFormU.h"
#include "ui_MainFormU.h"

#include "desktop/ShortcutToolTip.h"

#include <QShortcut>

// Ties key sequences to the form's handlers and gives the tooltip of each matching button the same
// sequence, so that key and hint come from one expression. Each handler goes through Guarded, and
// so through RunCommand, which drops a key that arrives while a running command breathes. The
// second method copies tooltips once, so a tooltip changed later does not reach the accessible
// name.
void TMainForm::CreateShortcuts() {
    auto Key = [this](const QKeySequence& Sequence, void (TMainForm::*Handler)(),
                      QWidget* Scope = nullptr) {
        auto* Shortcut = new QShortcut(Sequence, Scope ? Scope : this);
        // With a scope the key works only while that widget itself has the focus; without one,
        // anywhere in the active window.
        if (Scope)
            Shortcut->setContext(Qt::WidgetShortcut);
        connect(Shortcut, &QShortcut::activated, this, Guarded(Handler));
        return Sequence;
    };
    new TShortcutToolTip(ui->btnAddFiles, Key(QKeySequence::Open, &TMainForm::btnAddFilesClick));
    new TShortcutToolTip(ui->btnAddFolder,
                         Key(QKeySequence("Ctrl+Shift+O"), &TMainForm::btnAddFolderClick));
    new TShortcutToolTip(ui->btnDeleteSelected,
                         Key(QKeySequence::Delete, &TMainForm::btnDeleteSelectedClick));
    new TShortcutToolTip(ui->btnClear, Key(QKeySequence("Ctrl+L"), &TMainForm::btnClearClick));
    new TShortcutToolTip(ui->btnUndo, Key(QKeySequence::Undo, &TMainForm::btnUndoClick));
    // Toggles the button instead of calling the click handler, since UpdatePreview reads the
    // button's checked state.
    new TShortcutToolTip(ui->btnPreview, Key(QKeySequence("Ctrl+P"), &TMainForm::TogglePreview));
    new TShortcutToolTip(ui->btnRemoveFailing,
                         Key(QKeySequence("Ctrl+Shift+Delete"), &TMainForm::btnRemoveFailingClick));
    new TShortcutToolTip(ui->btnCodePage,
                         Key(QKeySequence("Ctrl+E"), &TMainForm::ShowCodePageMenu));
    Key(QKeySequence::HelpContents, &TMainForm::btnAboutClick);
    // Qt tells the main Return key from the keypad's Enter, so both are bound. Scoped to the list,
    // they leave Return to the other controls.
    for (const int K : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_F2})
        Key(QKeySequence(K), &TMainForm::itmID3TagInfoClick, ui->lstMediaNames);
}

void TMainForm::NameControlsForScreenReaders() {
    for (QToolButton* Button :
         {ui->btnAddFiles, ui->btnDeleteSelected, ui->btnAddFolder, ui->btnClear, ui->btnUndo,
          ui->btnPreview, ui->btnRemoveFailing, ui->btnCodePage})
        Button->setAccessibleName(Button->toolTip());
    ui->lstMediaNames->setAccessibleName("Media List");
    ui->lstLog->setAccessibleName("Log");
    ui->pbRenameProgress->setAccessibleName("Progress");
    ui->ToolBar1->setAccessibleName("Media list tools");
    ui->bvlBottom->setAccessibleName("Separator");
    ui->ToolButton1->setAccessibleName("Separator");
    ui->ToolButton2->setAccessibleName("Separator");
    ui->ToolButton3->setAccessibleName("Separator");
}
