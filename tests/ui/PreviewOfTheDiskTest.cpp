// The preview stays exact where it can know: a full disk, a name that is
// not a regular file, a file that cannot be read; and the run stops where
// the preview said it would.

#include "MediaInfoList.h"
#include "TestFiles.h"
#include "UiTestSupport.h"

#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeView>

#include <cerrno>
#include <fcntl.h>
#include <map>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class PreviewOfTheDiskTest : public MainWindowTest {
protected:
    TTempDir Dir;

    static void Choose(const char* Method) {
        Control<QRadioButton>(Method)->click();
        Control<QRadioButton>("rbRenameOption0")->click();
    }
    // Each row's file name and what the preview says of it.
    static std::map<std::string, QString> Preview() {
        Control<QToolButton>("btnPreview")->setChecked(true);
        std::map<std::string, QString> Rows;
        auto* View = Control<QTreeView>("lstMediaNames");
        for (int I = 0; I < View->model()->rowCount(); ++I) {
            const std::string& Path = MainForm->MediaList().GetItem(I)->FileName();
            Rows[Path.substr(Path.rfind('/') + 1)] =
                View->model()->index(I, 0).data(Qt::AccessibleDescriptionRole).toString();
        }
        return Rows;
    }
};

// A small file system of its own, mounted for the test: root only.
class TSmallDisk {
public:
    explicit TSmallDisk(const std::string& Where) : FWhere(Where) {
        ::mkdir(Where.c_str(), 0755);
        FMounted = ::mount("tmpfs", Where.c_str(), "tmpfs", 0, "size=64k") == 0;
    }
    ~TSmallDisk() {
        if (FMounted)
            ::umount2(FWhere.c_str(), MNT_DETACH);
    }
    bool Mounted() const { return FMounted; }
    // Takes every free block.
    void Fill() const {
        const int Fd = ::open((FWhere + "/filler").c_str(), O_WRONLY | O_CREAT, 0644);
        const std::string Block(4096, 'f');
        while (::write(Fd, Block.data(), Block.size()) > 0) {
        }
        while (::write(Fd, Block.data(), 1) > 0) {
        }
        ::close(Fd);
    }

private:
    std::string FWhere;
    bool FMounted = false;
};

} // namespace

TEST_F(PreviewOfTheDiskTest, AFullDiskFailsTheFirstAppendThatNeedsABlockAndTheRunStopsThere) {
    const TSmallDisk Disk(Dir / "stick");
    if (!Disk.Mounted())
        GTEST_SKIP() << "no small disk to fill: mounting a tmpfs needs root";
    // A tag appended to the first file fits in its last block; the second
    // file fills its block to the byte; the third has a tag to write over.
    const std::string One = Dir / "stick/A-One.mp3", Two = Dir / "stick/B-Two.mp3",
                      Three = Dir / "stick/C-Three.mp3";
    WriteBytes(One, std::string(1000, 'a'));
    WriteBytes(Two, std::string(4096, 'b'));
    WriteBytes(Three, std::string(5000, 'c') + TagBytes("x", "y", "z"));
    Disk.Fill();
    ListFiles({One, Two, Three});
    Choose("rbRenameMethod1");
    const auto Rows = Preview();
    EXPECT_EQ(Rows.at("A-One.mp3"), "will change: A / One / no album, tag added");
    EXPECT_EQ(Rows.at("B-Two.mp3"), "will fail: the disk is full: the run stops here");
    EXPECT_EQ(Rows.at("C-Three.mp3"), "unchanged: not reached: the run stops before");

    TMessageSeen Seen;
    RecordNextMessageBox(Seen);
    Control<QPushButton>("btnRename")->click();
    EXPECT_EQ(Seen.Text.toStdString(), "Error writing to file: Unable to write to file \"" + Two +
                                           "\": No space left on device");
    EXPECT_EQ(FileSize(One), 1000 + 128);
    EXPECT_EQ(ReadBytes(Two), std::string(4096, 'b'));
    EXPECT_EQ(ReadBytes(Three), std::string(5000, 'c') + TagBytes("x", "y", "z"));
}

TEST_F(PreviewOfTheDiskTest, ANameThatIsNoRegularFileFailsAndTheRunStopsThere) {
    ::mkdir((Dir / "cd").c_str(), 0755);
    WriteBytes(Dir / "cd/A-One.mp3", std::string(300, 'a'));
    ASSERT_EQ(::mkfifo((Dir / "cd/B-Two.mp3").c_str(), 0644), 0);
    ListFolder(Dir / "cd");
    Choose("rbRenameMethod1");
    EXPECT_EQ(Preview().at("B-Two.mp3"), "will fail: not a regular file: the run stops here");

    TMessageSeen Seen;
    RecordNextMessageBox(Seen);
    Control<QPushButton>("btnRename")->click();
    EXPECT_EQ(Seen.Text.toStdString(),
              "Error writing to file: \"" + (Dir / "cd/B-Two.mp3") + "\" is not a regular file");
}

TEST_F(PreviewOfTheDiskTest, AFileThatCannotBeReadSaysSoAndKeepsItsStatus) {
    const std::string A = Dir / "a.mp3";
    WriteBytes(A, std::string(300, 'a') + TagBytes("T", "A", "B"));
    ASSERT_EQ(::chmod(A.c_str(), 0), 0);
    const TModesHoldForRoot Modes;
    ListFiles({A});
    EXPECT_EQ(MainForm->MediaList().GetItem(0)->Status(), msNoTag);
    EXPECT_EQ(LogLines(), QStringList{"Media file has no tag information"});
    Choose("rbRenameMethod0");
    EXPECT_EQ(Preview().at("a.mp3"), "will fail: cannot be read: Permission denied");
    EXPECT_TRUE(LogLines().contains("1 files cannot be read"))
        << LogLines().join("|").toStdString();
}
