// A file changed or replaced by another program after it was listed is
// never changed blindly: on real files, through the window, with the
// preview, the run and Undo.

#include "MediaInfoList.h"
#include "TestFiles.h"
#include "UiTestSupport.h"

#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeView>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Each test writes small files, lists them, changes one on disk behind the window's back, and then
// drives the window's own buttons to see what the run does. The order matters: the change has to
// come after ListFiles, so that what was listed and what is on disk disagree. Renaming skips the
// changed file and goes on with the next, while Autoset stops at a replaced file but keeps a tag
// that was merely edited. Results are read from the disk, the log lines and the listed paths.
const std::string Audio(300, '\x22');

class ChangedSinceListedTest : public MainWindowTest {
protected:
    TTempDir Dir;
    // The tag goes right behind 300 filler bytes, so an expected file can be spelled as Audio plus
    // a tag. An empty Tag gives a file with no tag.
    std::string Song(const std::string& Name, const std::string& Tag = "") {
        WriteBytes(Dir / Name, Audio + Tag);
        return Dir / Name;
    }
    static void Run(const char* Method) {
        Control<QRadioButton>(Method)->click();
        Control<QRadioButton>("rbRenameOption0")->click();
        Control<QPushButton>("btnRename")->click();
    }
    // The text is read before the preview is switched off again, and leaving it off lets a
    // following Run start from the plain list.
    static QString PreviewOf(int Row, const char* Method) {
        Control<QRadioButton>(Method)->click();
        Control<QRadioButton>("rbRenameOption0")->click();
        auto* Preview = Control<QToolButton>("btnPreview");
        Preview->setChecked(true);
        auto* View = Control<QTreeView>("lstMediaNames");
        const QString Text =
            View->model()->index(Row, 0).data(Qt::AccessibleDescriptionRole).toString();
        Preview->setChecked(false);
        return Text;
    }
};

} // namespace

// The second file, b.mp3, stays untouched in each case: its rename shows that one refused file
// does not end the run.
TEST_F(ChangedSinceListedTest, RenameFilesRenamesOnlyTheFileThatWasListedAsItWas) {
    const struct {
        const char* Name;
        std::function<void(const std::string& A, const std::string& Other)> Change;
        QString Preview; // what the plan can see of it
    } Cases[] = {
        {"its title changed by another program",
         [](const std::string& A, const std::string&) {
             std::string Bytes = ReadBytes(A);
             // An ID3v1 tag is the last 128 bytes and its title starts after the 3 bytes "TAG",
             // hence 128 - 3 = 125 from the end. "New" covers "T1" and one padding byte, so the
             // file keeps its size.
             Bytes.replace(Bytes.size() - 125, 3, "New");
             WriteBytes(A, Bytes);
         },
         "will change: A1-T1.mp3"},
        {"replaced by a folder",
         [](const std::string& A, const std::string&) {
             ASSERT_EQ(::unlink(A.c_str()), 0);
             ASSERT_EQ(::mkdir(A.c_str(), 0755), 0);
         },
         "will fail: not a regular file"},
        {"replaced by a FIFO",
         [](const std::string& A, const std::string&) {
             ASSERT_EQ(::unlink(A.c_str()), 0);
             ASSERT_EQ(::mkfifo(A.c_str(), 0644), 0);
         },
         "will fail: not a regular file"},
        {"replaced by a link to another file",
         [](const std::string& A, const std::string& Other) {
             ASSERT_EQ(::unlink(A.c_str()), 0);
             ASSERT_EQ(::symlink(Other.c_str(), A.c_str()), 0);
         },
         "will change: A1-T1.mp3"},
        {"replaced by another file",
         [](const std::string& A, const std::string& Other) {
             // The rename takes other.txt away from its own path, so later checks of Other's bytes
             // do not apply to this case.
             ASSERT_EQ(::rename(Other.c_str(), A.c_str()), 0);
         },
         "will fail: changed since it was listed"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const std::string A = Song("a.mp3", TagBytes("T1", "A1", ""));
        const std::string B = Song("b.mp3", TagBytes("T2", "A2", ""));
        // With the 5 extra bytes this file is 300 + 128 + 5 = 433 bytes long, against 428 for
        // a.mp3, so size and content both differ.
        const std::string Other = Song("other.txt", TagBytes("T3", "A3", "") + "other");
        ListFiles({A, B});
        Case.Change(A, Other);
        struct stat Before;
        // lstat looks at the entry itself. With stat, the link case would compare the inode of
        // other.txt and miss a renamed or replaced link.
        ASSERT_EQ(::lstat(A.c_str(), &Before), 0);
        const std::string OtherBytes = FileExists(Other) ? ReadBytes(Other) : "";

        // The preview may promise a new name, as for the edited title and the link, and the run
        // below must still refuse the file.
        EXPECT_EQ(PreviewOf(0, "rbRenameMethod0"), Case.Preview);
        Run("rbRenameMethod0");
        EXPECT_EQ(LogLines().mid(LogLines().size() - 2),
                  (QStringList{"1 files renamed", "1 files could not be renamed"}));
        EXPECT_EQ(ListedPaths(), std::vector<std::string>{Dir / "A2-T2.mp3"});
        struct stat After;
        ASSERT_EQ(::lstat(A.c_str(), &After), 0) << "what is at a.mp3 stays there";
        EXPECT_EQ(After.st_ino, Before.st_ino);
        // Neither the tag as listed (A1, T1) nor the one in the other file (A3, T3) may have
        // produced a name.
        EXPECT_FALSE(FileExists(Dir / "A1-T1.mp3"));
        EXPECT_FALSE(FileExists(Dir / "A3-T3.mp3"));

        // Only b.mp3 was renamed, so Undo has one change to take back and must leave a.mp3 alone.
        Control<QToolButton>("btnUndo")->click();
        EXPECT_EQ(LogLines().last(), "1 changes undone");
        EXPECT_TRUE(FileExists(B));
        ASSERT_EQ(::lstat(A.c_str(), &After), 0);
        EXPECT_EQ(After.st_ino, Before.st_ino);
        if (!OtherBytes.empty()) {
            EXPECT_EQ(ReadBytes(Other), OtherBytes);
        }

        Control<QToolButton>("btnClear")->click();
        // The next case reuses these paths. unlink fails on the folder left at a.mp3, which rmdir
        // then removes; paths that no longer exist fail both calls harmlessly.
        for (const std::string& Path : {A, B, Other, Dir / "A2-T2.mp3"})
            if (::unlink(Path.c_str()) != 0)
                ::rmdir(Path.c_str());
    }
}

// Autoset replaces title, artist and album in the tag the file holds when
// it is written: a year, comment and genre set by another program since
// the list was read are kept.
TEST_F(ChangedSinceListedTest, AutosetKeepsTheYearCommentAndGenreSetSinceTheListWasRead) {
    const std::string A = Song("Band-Song.mp3", TagBytes("Old", "Older", "Disc", "1999", "c", 5));
    ListFiles({A});
    // Title, artist and album stay as listed; only year, comment and genre differ, so their new
    // values in the result must come from the file at writing time.
    WriteBytes(A, Audio + TagBytes("Old", "Older", "Disc", "2024", "set elsewhere", 17));
    Run("rbRenameMethod1");
    // The name "Band-Song" supplies artist and title but no album, so "Disc" is cleared.
    EXPECT_EQ(ReadBytes(A), Audio + TagBytes("Song", "Band", "", "2024", "set elsewhere", 17));
    EXPECT_EQ(LogLines().last(), "ID3 tag set to 1 files");
}

// The replaced file is second in the list, so the test can tell work finished before the stop from
// work prevented by it.
TEST_F(ChangedSinceListedTest, AutosetStopsAtAFileReplacedSinceTheListWasRead) {
    const std::string A = Song("Band-Song.mp3", TagBytes("Old", "Older", "Disc"));
    const std::string B = Song("Group-Tune.mp3", TagBytes("Old", "Older", "Disc"));
    const std::string Other = Song("other.txt", "unrelated");
    ListFiles({A, B});
    ASSERT_EQ(::rename(Other.c_str(), B.c_str()), 0);
    EXPECT_EQ(PreviewOf(1, "rbRenameMethod1"),
              "will fail: changed since it was listed: the run stops here");

    // This is set up before Run because the message appears while the click on the rename button
    // is still being handled.
    TMessageSeen Seen;
    RecordNextMessageBox(Seen);
    Run("rbRenameMethod1");
    const QString Why =
        QString::fromStdString("Error writing to file: \"" + B + "\" changed since it was listed");
    EXPECT_EQ(Seen.Text, Why);
    EXPECT_EQ(LogLines().mid(LogLines().size() - 2),
              (QStringList{"ID3 tag set to 1 files",
                           QString::fromStdString("Stopped at \"" + B + "\": ") + Why}));
    EXPECT_EQ(ReadBytes(B), Audio + "unrelated") << "the other file is left alone";
    // Stopping does not roll back: the first file keeps the tag it was given.
    EXPECT_EQ(ReadBytes(A), Audio + TagBytes("Song", "Band", ""));
}
