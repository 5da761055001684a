// Tags in the code pages Windows programs wrote them in, through the real
// window: found out, shown, renamed from, written back; and the code page
// menu of the list's tool bar.

#include "MediaInfoList.h"
#include "TestFiles.h"
#include "UiTestSupport.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <iconv.h>

namespace {

const std::string Audio(300, '\x33');

// Text in a code page, as a Windows program stored it.
std::string InCodePage(const std::string& Utf8, const char* CodePage) {
    iconv_t Cd = iconv_open(CodePage, "UTF-8");
    std::string Out(Utf8.size() * 2, '\0');
    char* In = const_cast<char*>(Utf8.data());
    char* Target = Out.data();
    std::size_t Left = Utf8.size(), Room = Out.size();
    iconv(Cd, &In, &Left, &Target, &Room);
    iconv_close(Cd);
    Out.resize(Out.size() - Room);
    return Out;
}

class CodePageTest : public MainWindowTest {
protected:
    TTempDir Dir;
    void SetUp() override {
        QSettings("corvane", "corvane").clear();
        MainWindowTest::SetUp();
    }
    static QMenu* Menu() { return Control<QToolButton>("btnCodePage")->menu(); }
    static QAction* Entry(const QString& Start) {
        for (QAction* Action : Menu()->actions())
            if (Action->text().startsWith(Start))
                return Action;
        ADD_FAILURE() << "no entry " << Start.toStdString();
        return nullptr;
    }
    static void Run(const char* Method, const char* Pattern) {
        Control<QRadioButton>(Method)->click();
        Control<QRadioButton>(Pattern)->click();
        Control<QPushButton>("btnRename")->click();
    }
};

struct TCodePageCase {
    const char* Name; // as the menu names it
    const char* Iconv;
    std::string Title, Artist;
};

const TCodePageCase Cases[] = {
    {"Cyrillic (Windows-1251)", "CP1251", "Все идет по плану", "Гражданская Оборона"},
    {"Cyrillic (KOI8-R)", "KOI8-R", "Группа крови", "Кино"},
    {"Central European (Windows-1250)", "CP1250", "Zażółć gęślą jaźń", "Kuba Sienkiewicz"},
    {"Japanese (Shift_JIS)", "CP932", "リンダリンダ", "ブルーハーツ"},
    {"Chinese Simplified (GBK)", "CP936", "月亮代表我的心", "邓丽君"},
};

} // namespace

// Each list of tags in one of these code pages is read in it: the preview
// shows the names the run makes, the run makes names in UTF-8, the editor
// shows the text and a Save writes back what was not touched byte for byte.
TEST_F(CodePageTest, TagsWrittenInACodePageAreFoundOutShownRenamedAndWrittenBack) {
    for (const TCodePageCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const std::string Title = InCodePage(Case.Title, Case.Iconv);
        const std::string Artist = InCodePage(Case.Artist, Case.Iconv);
        const std::string A = Dir / "a.mp3", B = Dir / "b.mp3";
        WriteBytes(A, Audio + TagBytes(Title, Artist, "Album"));
        WriteBytes(B, Audio + TagBytes(Title + "2", Artist, "Album"));
        ListFiles({A, B});
        EXPECT_TRUE(Entry("Automatic")->isChecked());
        EXPECT_EQ(Entry("Automatic")->text(),
                  QString("Automatic (detected: ") + QString(Case.Name).replace(" (", ", "));

        Control<QToolButton>("btnPreview")->setChecked(true);
        const QString NewName = QString::fromStdString(Case.Artist + "-" + Case.Title + ".mp3");
        EXPECT_EQ(RowDescriptions().first(), "will change: " + NewName);
        Run("rbRenameMethod0", "rbRenameOption0");
        const std::string Renamed = Dir / (Case.Artist + "-" + Case.Title + ".mp3");
        ASSERT_TRUE(FileExists(Renamed));

        // The editor shows the text; an untouched field keeps its bytes, an
        // edited one is stored in the code page.
        SelectRow(0);
        TMessageSeen None;
        WhenModalShown([&](QWidget*) {
            EXPECT_EQ(EditorControl<QLineEdit>("txtArtist")->text(),
                      QString::fromStdString(Case.Artist));
            EditorControl<QLineEdit>("txtAlbum")->setText(QString::fromStdString(Case.Artist));
            EditorControl<QPushButton>("btnSave")->click();
        });
        MainForm->itmID3TagInfoClick();
        const std::string Tag = ReadBytes(Renamed).substr(Audio.size());
        EXPECT_EQ(Tag, TagBytes(Title, Artist, Artist));

        Control<QToolButton>("btnClear")->click();
        for (const std::string& Path : {Renamed, Dir / (Case.Artist + "-" + Case.Title + "2.mp3")})
            ::unlink(Path.c_str());
    }
}

// Autoset stores names in the detected code page where they fit.
TEST_F(CodePageTest, AutosetStoresNamesInTheCodePageOfTheList) {
    const std::string Tagged = Dir / "tagged.mp3";
    WriteBytes(Tagged, Audio + TagBytes(InCodePage("Звезда по имени Солнце", "CP1251"), "", ""));
    const std::string Named = Dir / "Кино-Звезда.mp3";
    WriteBytes(Named, Audio);
    ListFiles({Tagged, Named});
    Run("rbRenameMethod1", "rbRenameOption0");
    EXPECT_EQ(ReadBytes(Named), Audio + TagBytes(InCodePage("Звезда", "CP1251"),
                                                 InCodePage("Кино", "CP1251"), "", "", "", 255));
}

TEST_F(CodePageTest, AChosenCodePageIsRememberedAndNeverStoresWhatItCannotHold) {
    const std::string Named = Dir / "Кино-Звезда.mp3", Plain = Dir / "Band-Song.mp3";
    WriteBytes(Named, Audio);
    WriteBytes(Plain, Audio);
    ListFiles({Named, Plain});
    Entry("Western (Windows-1252)")->trigger();
    EXPECT_TRUE(Entry("Western (Windows-1252)")->isChecked());
    EXPECT_EQ(QSettings("corvane", "corvane").value("tags/codePage").toString(), "windows-1252");

    // Remembered by a window made anew.
    DestroyWindows();
    CreateWindows();
    MainForm->show();
    EXPECT_TRUE(Entry("Western (Windows-1252)")->isChecked());
    ListFiles({Named, Plain});
    Control<QRadioButton>("rbRenameMethod1")->click();
    Control<QToolButton>("btnPreview")->setChecked(true);
    EXPECT_EQ(RowDescriptions().first(),
              QString::fromUtf8("will fail: \"КиноЗвезда\" cannot be written in Windows-1252"));
    Control<QPushButton>("btnRename")->click();
    EXPECT_EQ(ReadBytes(Named), Audio) << "nothing is written as \"?\"";
    EXPECT_EQ(ReadBytes(Plain), Audio + TagBytes("Song", "Band", "", "", "", 255));
    EXPECT_EQ(LogLines().mid(LogLines().size() - 2),
              (QStringList{"ID3 tag set to 1 files", "1 files could not be processed"}));

    // The editor says which characters cannot be stored, each once, and
    // writes nothing.
    TMessageSeen Seen;
    SelectRow(1);
    QString Told, ToldBefore;
    WhenModalShown([&](QWidget*) {
        ToldBefore = EditorControl<QLabel>("lblTitleRoom")->text();
        EditorControl<QLineEdit>("txtTitle")->setText(QString::fromUtf8("Δ and Ω"));
        // Said while typing, where the room is counted.
        Told = EditorControl<QLabel>("lblTitleRoom")->text();
        EditorControl<QLineEdit>("txtArtist")->setText(QString::fromUtf8("Ω and Δ"));
        RecordNextMessageBox(Seen);
        EditorControl<QPushButton>("btnSave")->click();
    });
    MainForm->itmID3TagInfoClick();
    EXPECT_EQ(Seen.Text, QString::fromUtf8("These characters cannot be stored in Windows-1252: ΔΩ. "
                                           "Nothing was written."));
    EXPECT_EQ(ToldBefore, "26 bytes left");
    EXPECT_EQ(Told, QString::fromUtf8("\"ΔΩ\" cannot be stored"));
    EXPECT_EQ(ReadBytes(Plain), Audio + TagBytes("Song", "Band", "", "", "", 255));
}

// "НІ" in Windows-1251 is the bytes CD B2, which read as the archaic Greek
// "Ͳ" in UTF-8: the reading rule takes them for Windows-1251, and text it
// cannot tell ("ВІ" is also "²") is never stored.
TEST_F(CodePageTest, TextThatWouldReadBackAsOtherTextIsNeverStored) {
    const std::string Clear = Dir / "НІ-Гурт.mp3", Unclear = Dir / "ВІ-Гурт.mp3";
    WriteBytes(Clear, Audio);
    WriteBytes(Unclear, Audio);
    ListFiles({Clear, Unclear});
    Entry("Cyrillic (Windows-1251)")->trigger();
    Control<QRadioButton>("rbRenameMethod1")->click();
    Control<QToolButton>("btnPreview")->setChecked(true);
    EXPECT_EQ(RowDescriptions().at(1),
              QString::fromUtf8("will fail: \"ВІ\" would read back as \"²\" in Windows-1251"));
    Control<QPushButton>("btnRename")->click();
    EXPECT_EQ(ReadBytes(Clear), Audio + TagBytes(InCodePage("Гурт", "CP1251"),
                                                 InCodePage("НІ", "CP1251"), "", "", "", 255));
    EXPECT_EQ(ReadBytes(Unclear), Audio);

    TMessageSeen Seen;
    SelectRow(0);
    WhenModalShown([&](QWidget*) {
        // Read back as written.
        EXPECT_EQ(EditorControl<QLineEdit>("txtArtist")->text(), QString::fromUtf8("НІ"));
        EditorControl<QLineEdit>("txtArtist")->setText(QString::fromUtf8("ВІ"));
        RecordNextMessageBox(Seen);
        EditorControl<QPushButton>("btnSave")->click();
    });
    MainForm->itmID3TagInfoClick();
    EXPECT_EQ(Seen.Text, QString::fromUtf8("\"ВІ\" would read back as \"²\" in Windows-1251. "
                                           "Nothing was written."));
    EXPECT_EQ(ReadBytes(Clear), Audio + TagBytes(InCodePage("Гурт", "CP1251"),
                                                 InCodePage("НІ", "CP1251"), "", "", "", 255));
}

TEST_F(CodePageTest, TheMenuNamesEveryCodePageAndTheKeyboardOpensIt) {
    auto* Button = Control<QToolButton>("btnCodePage");
    EXPECT_EQ(Button->accessibleName(), "Code page of the tags");
    EXPECT_EQ(Button->focusPolicy(), Qt::NoFocus);
    QStringList Texts;
    for (QAction* Action : Menu()->actions())
        if (!Action->isSeparator())
            Texts << Action->text();
    EXPECT_EQ(
        Texts,
        (QStringList{"Automatic (nothing to detect: Western, Windows-1252)",
                     "Western (Windows-1252)", "Central European (Windows-1250)",
                     "Cyrillic (Windows-1251)", "Cyrillic (KOI8-R)", "Cyrillic (DOS 866)",
                     "Greek (Windows-1253)", "Turkish (Windows-1254)", "Hebrew (Windows-1255)",
                     "Arabic (Windows-1256)", "Baltic (Windows-1257)", "Vietnamese (Windows-1258)",
                     "Thai (Windows-874)", "Japanese (Shift_JIS)", "Chinese Simplified (GBK)",
                     "Chinese Traditional (Big5)", "Korean (EUC-KR)", "Unicode (UTF-8)"}));
    bool Opened = false;
    QTimer::singleShot(0, [&] {
        Opened = Menu()->isVisible();
        Menu()->close();
    });
    GiveFocus(MainForm);
    QTest::keyClick(MainForm, Qt::Key_E, Qt::ControlModifier);
    EXPECT_TRUE(Opened);
}

// Fifteen Western files, five with an accented word: too little to tell a
// code page from Windows-1252, which reads them, and the menu says so. Five
// Russian tags are still found.
TEST_F(CodePageTest, AFewAccentedWordsKeepWindows1252AndTheMenuSaysWhy) {
    const std::pair<const char*, const char*> Accented[] = {
        {"Déjà Vu", "Beyoncé"},
        {"Jóga", "Björk"},
        {"Ace of Spades", "Motörhead"},
        {"Eres", "Café Tacvba"},
        {"Nothing Compares 2 U", "Sinéad O'Connor"}};
    std::vector<std::string> Files;
    for (int I = 0; I < 15; ++I) {
        const std::string Name = "song" + std::to_string(I) + ".mp3";
        const auto [Title, Artist] =
            I < 5 ? Accented[I] : std::pair<const char*, const char*>{"Plain Song", "Plain Band"};
        WriteBytes(Dir / Name, Audio + TagBytes(InCodePage(Title, "CP1252"),
                                                InCodePage(Artist, "CP1252"), "Plain Album"));
        Files.push_back(Dir / Name);
    }
    ListFiles(Files);
    EXPECT_EQ(Entry("Automatic")->text(),
              "Automatic (Western, Windows-1252: too little text to tell)");
    Run("rbRenameMethod0", "rbRenameOption0");
    EXPECT_TRUE(FileExists(Dir / "Beyoncé-Déjà Vu.mp3"));
    EXPECT_TRUE(FileExists(Dir / "Motörhead-Ace of Spades.mp3"));

    const TTempDir Russian;
    std::vector<std::string> RussianFiles;
    const char* Titles[] = {"Кино", "Звезда", "Группа крови", "Пачка сигарет", "Кукушка"};
    for (int I = 0; I < 5; ++I) {
        RussianFiles.push_back(Russian / ("r" + std::to_string(I) + ".mp3"));
        WriteBytes(RussianFiles.back(),
                   Audio + TagBytes(InCodePage(Titles[I], "CP1251"), "Band", ""));
    }
    ListFolder(Russian.Path());
    EXPECT_EQ(Entry("Automatic")->text(), "Automatic (detected: Cyrillic, Windows-1251)");
}

// With no code page to go by, text Windows-1252 cannot hold is stored as
// UTF-8, which loses nothing; the preview says so of each field, and the
// run's summary names the code page that would hold it.
TEST_F(CodePageTest, TextStoredAsUtf8IsSaidToBeAndTheCodePageThatWouldHoldItNamed) {
    const std::string Song = Dir / "Кино-Медленная звезда навсегда.mp3";
    WriteBytes(Song, Audio);
    ListFiles({Song});
    Control<QRadioButton>("rbRenameMethod1")->click();
    Control<QToolButton>("btnPreview")->click();
    auto* View = Control<QTreeView>("lstMediaNames");
    EXPECT_EQ(View->model()->index(0, 0).data(Qt::AccessibleDescriptionRole).toString(),
              QString::fromUtf8("will change: Кино (stored as UTF-8) / Медленная звезд (stored "
                                "as UTF-8) (shortened) / no album, tag added"));
    EXPECT_TRUE(LogLines().contains(
        "2 fields will be stored as UTF-8: choose a code page in the menu to store them as "
        "Windows-1251"))
        << LogLines().join(" | ").toStdString();
    Control<QPushButton>("btnRename")->click();
    EXPECT_EQ(LogLines().mid(LogLines().size() - 2),
              (QStringList{"2 fields stored as UTF-8: choose a code page in the menu to store "
                           "them as Windows-1251",
                           "ID3 tag set to 1 files"}));
}
