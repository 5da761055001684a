/*
 * Builds a checkable menu of code pages and keeps its entries and its button in step with the
 * list, which holds the choice and the detection. Picking an entry only emits Picked; the change
 * itself is made by Choose, which sets the list's page, saves its key and ends in ShowCodePage.
 * FollowList ends there too, after a new detection, so the labels and check marks are set in one
 * place.
 */
#include "list/CodePageMenu.h"

#include "MediaInfoUtil.h"
#include "text/DisplayText.h"

#include <QActionGroup>
#include <QMenu>
#include <QSettings>
#include <QToolButton>

namespace {

const char* const ChoiceSetting = "tags/codePage";
const char* const AutomaticKey = "automatic";

QSettings Settings() {
    return QSettings("corvane", "corvane");
}

} // namespace

TCodePageMenu::TCodePageMenu(QToolButton* Button, TMediaInfoList& List, QObject* parent)
    : QObject(parent), FButton(Button), FList(List) {
    auto* Menu = new QMenu(Button);
    auto* Group = new QActionGroup(Menu);
    auto Add = [&](const QString& Text, std::optional<TCodePage> Page) {
        QAction* Action = Menu->addAction(Text);
        Action->setCheckable(true);
        Group->addAction(Action);
        // The click has already moved the check mark when Picked goes out, while the list keeps
        // its old page until Choose is called.
        connect(Action, &QAction::triggered, this, [this, Page] { emit Picked(Page); });
        FEntries.push_back({Action, Page});
    };
    Add("Automatic", std::nullopt);
    Menu->addSeparator();
    for (const TCodePageInfo& Info : CodePages())
        Add(QString::fromStdString(CodePageText(Info.Page)), Info.Page);
    Button->setMenu(Menu);
    Button->setIcon(QIcon(":/icons/code-page.svg"));

    TCodePage Remembered;
    // Remembered is read only when CodePageOfKey accepts the saved key; otherwise the list keeps
    // the choice it came with.
    if (CodePageOfKey(Settings().value(ChoiceSetting, AutomaticKey).toString().toStdString(),
                      Remembered))
        FList.ChooseCodePage(Remembered);
    ShowCodePage();
}

void TCodePageMenu::Show() {
    FButton->showMenu();
}

void TCodePageMenu::Choose(std::optional<TCodePage> Page) {
    FList.ChooseCodePage(Page);
    Settings().setValue(ChoiceSetting, Page ? InfoOf(*Page).Key : AutomaticKey);
    ShowCodePage();
}

void TCodePageMenu::FollowList() {
    FList.DetectCodePage();
    ShowCodePage();
}

void TCodePageMenu::ShowCodePage() {
    const TTagCodec Codec = FList.Codec();
    ShowTextInCodePage(Codec.Page());
    const std::optional<TCodePage> Detected = FList.DetectedCodePage();
    // The fallback gives the automatic entry a page to name even when nothing was detected.
    const TCodePageInfo& Automatic = InfoOf(Detected.value_or(TCodePage::Windows1252));
    const QString Found = QString(Automatic.Script) + ", " + Automatic.Name + ")";
    for (const TEntry& Entry : FEntries) {
        // Found brings the closing bracket that the first and last labels need; the middle one
        // spells out the same names because more text follows them inside its bracket.
        if (!Entry.Page)
            Entry.Action->setText(!Detected ? "Automatic (nothing to detect: " + Found
                                  : FList.DetectedFromTooLittle()
                                      ? "Automatic (" + QString(Automatic.Script) + ", " +
                                            Automatic.Name + ": too little text to tell)"
                                      : "Automatic (detected: " + Found);
        // An empty optional equals only another empty one, so Automatic is checked just when no
        // page is chosen.
        Entry.Action->setChecked(Entry.Page == FList.ChosenCodePage());
    }
    FButton->setAccessibleDescription(QString::fromStdString(CodePageText(Codec.Page())) +
                                      (Codec.IsChosen() ? QString() : QString(", automatic")));
}
