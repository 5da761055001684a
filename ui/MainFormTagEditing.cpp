// Opening the tag editor for the selected entry.

#include "MainFormU.h"
#include "ui_MainFormU.h"

#include "ID3TagFormU.h"
#include "MediaInfoList.h"
#include "desktop/ScreenPlacement.h"

// Runs the tag editor on the selected entry and, if it is accepted, rereads that entry before
// bringing everything that shows it up to date.
void TMainForm::EditSelectedTag() {
    const int Row = SelectedRow();
    // With nothing selected Row is -1, and the null check below ends the command.
    const TMediaInfo* Entry = FMediaList->GetItem(Row);
    if (!Entry)
        return;
    ID3TagForm->SetFileAndTag(Entry->FileName(), TagToEdit(Entry->Tag()), Entry->Identity());
    ID3TagForm->SetCodec(FMediaList->Codec());
    // Centred on this window first, then corrected, as the centre may lie near a screen edge.
    ID3TagForm->move(frameGeometry().center() - ID3TagForm->rect().center());
    KeepOnScreen(ID3TagForm);
    if (ID3TagForm->exec() != QDialog::Accepted)
        return;
    FMediaList->RefreshItem(Row);
    CodePageFollowsList();
    lstMediaNamesSelectionChange();
    ui->lstMediaNames->viewport()->update();
    UpdatePreview();
}

void TMainForm::lstMediaNamesDblClick() {
    EditSelectedTag();
}

void TMainForm::itmID3TagInfoClick() {
    EditSelectedTag();
}
