// The code page of the list's tags: chosen in the list's tool bar, or
// worked out from the tags whenever the list changes; the choice is
// remembered between runs.

#include "MainFormU.h"
#include "ui_MainFormU.h"

#include "MediaInfoList.h"
#include "list/MediaListModel.h"
#include "text/DisplayText.h"

#include <QActionGroup>
#include <QMenu>
#include <QSettings>

namespace {

const char* const ChoiceSetting = "tags/codePage";
// Stands in the settings for having no page chosen, and is also the default when nothing is stored
// yet.
const char* const AutomaticKey = "automatic";

QSettings Settings() {
    return QSettings("corvane", "corvane");
}

} // namespace

void TMainForm::CreateCodePageMenu() {
    auto* Menu = new QMenu(ui->btnCodePage);
    auto* Group = new QActionGroup(Menu);
    // An empty Page means automatic. The same optional is kept in FCodePageActions, handed to
    // ChooseCodePage and compared in ShowCodePage.
    auto Add = [&](const QString& Text, std::optional<TCodePage> Page) {
        QAction* Action = Menu->addAction(Text);
        Action->setCheckable(true);
        Group->addAction(Action);
        // Page is captured by value because the action can be triggered long after Add has
        // returned.
        connect(Action, &QAction::triggered, this,
                [this, Page] { RunCommand([this, Page] { ChooseCodePage(Page); }); });
        FCodePageActions.push_back({Action, Page});
        return Action;
    };
    Add("Automatic", std::nullopt);
    Menu->addSeparator();
    for (const TCodePageInfo& Info : CodePages())
        Add(QString::fromStdString(CodePageText(Info.Page)), Info.Page);
    ui->btnCodePage->setMenu(Menu);
    ui->btnCodePage->setIcon(QIcon(":/icons/code-page.svg"));

    TCodePage Remembered;
    // Remembered is used only when the key was recognised, as it holds no value otherwise. The
    // list is told directly, which skips saving the setting again and refreshing the views.
    if (CodePageOfKey(Settings().value(ChoiceSetting, AutomaticKey).toString().toStdString(),
                      Remembered))
        FMediaList->ChooseCodePage(Remembered);
    ShowCodePage();
}

void TMainForm::ShowCodePageMenu() {
    ui->btnCodePage->showMenu();
}

void TMainForm::ChooseCodePage(std::optional<TCodePage> Page) {
    FMediaList->ChooseCodePage(Page);
    // Stored as the page's key, which CreateCodePageMenu turns back into a page at the next start.
    Settings().setValue(ChoiceSetting, Page ? InfoOf(*Page).Key : AutomaticKey);
    ShowCodePage();
    // Every row, the log and the preview now read the tags anew.
    FMediaModel->RowsChanged();
    lstMediaNamesSelectionChange();
    UpdatePreview();
}

// Saves nothing: a detected page is not the user's choice.
void TMainForm::CodePageFollowsList() {
    FMediaList->DetectCodePage();
    ShowCodePage();
}

void TMainForm::ShowCodePage() {
    const TTagCodec Codec = FMediaList->Codec();
    ShowTextInCodePage(Codec.Page());
    const std::optional<TCodePage> Detected = FMediaList->DetectedCodePage();
    // With nothing detected, the menu text names Windows-1252.
    const TCodePageInfo& Automatic = InfoOf(Detected.value_or(TCodePage::Windows1252));
    // The closing bracket belongs to the one opened in the texts below, as in "Automatic
    // (detected: script, name)".
    const QString Found = QString(Automatic.Script) + ", " + Automatic.Name + ")";
    for (const TCodePageAction& Entry : FCodePageActions) {
        if (!Entry.Page)
            Entry.Action->setText(Detected ? "Automatic (detected: " + Found
                                           : "Automatic (nothing to detect: " + Found);
        // Two empty optionals compare equal, so "Automatic" is checked while no page is chosen.
        Entry.Action->setChecked(Entry.Page == FMediaList->ChosenCodePage());
    }
    ui->btnCodePage->setAccessibleDescription(
        QString::fromStdString(CodePageText(Codec.Page())) +
        (Codec.IsChosen() ? QString() : QString(", automatic")));
}
