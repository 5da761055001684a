// The pictures in docs/ must show the window as it is: grown to show the
// list's columns, and the rows' colours where the live window, given the
// picture's size, draws its rows.

#include "UiTestSupport.h"

#include <QHeaderView>
#include <QImage>
#include <QTest>
#include <QTreeView>

namespace {

QImage Picture(const char* Name) {
    return QImage(QString(CORVANE_DOCS_DIR) + "/" + Name).convertToFormat(QImage::Format_RGB32);
}

// Gives the main window the size of Shot, as it was when Shot was taken;
// false when the window cannot have that size.
bool TakeTheSizeOf(const QImage& Shot) {
    const QSize First = MainForm->size();
    MainForm->resize(Shot.size());
    QTest::qWait(0);
    return MainForm->size() == Shot.size() && Shot.width() > First.width() &&
           Shot.height() > First.height();
}

} // namespace

TEST_F(MainWindowTest, TheMainWindowScreenshotMatchesTheLayout) {
    const QImage Shot = Picture("main-window.png");
    ASSERT_FALSE(Shot.isNull()) << "docs/main-window.png is missing; run scripts/take-screenshots";
    ASSERT_TRUE(TakeTheSizeOf(Shot)) << "the picture shows the window grown";
    // Every field's column has room in it.
    auto* Header = Control<QTreeView>("lstMediaNames")->header();
    EXPECT_LE(Header->sectionViewportPosition(7) + Header->sectionSize(7), Header->width());

    // The picture shows five rows, the first selected.
    auto* List = Control<QTreeView>("lstMediaNames");
    const QPoint Origin = List->viewport()->mapTo(MainForm, QPoint(0, 0));
    // In the margin at the right of the names, where no text is drawn.
    const int X = Origin.x() + List->columnWidth(0) - 2;
    const int H = std::max(16, List->fontMetrics().height());
    EXPECT_EQ(QColor(Shot.pixel(X, Origin.y())), QColor(245, 255, 255)) << "gradient's top line";
    EXPECT_EQ(QColor(Shot.pixel(X, Origin.y() + H - 1)),
              QColor(245 + (166 - 245) * (H - 1) / H, 255 + (202 - 255) * (H - 1) / H,
                     255 + (240 - 255) * (H - 1) / H))
        << "gradient's bottom line";
    for (int Row = 1; Row < 5; ++Row) {
        const QColor Expected = Row % 2 ? QColor(255, 255, 255) : QColor(249, 249, 249);
        EXPECT_EQ(QColor(Shot.pixel(X, Origin.y() + Row * H + H / 2)), Expected) << "row " << Row;
    }
}

TEST_F(MainWindowTest, ThePreviewScreenshotShowsTheWindowWithThePreviewOn) {
    const QImage Shot = Picture("preview.png");
    ASSERT_FALSE(Shot.isNull()) << "docs/preview.png is missing; run scripts/take-screenshots";
    ASSERT_TRUE(TakeTheSizeOf(Shot));
    // The preview button stands pressed: its face differs from the window's.
    auto* Button = Control<QWidget>("btnPreview");
    const QPoint Corner = Button->mapTo(MainForm, QPoint(2, 2));
    EXPECT_NE(QColor(Shot.pixel(Corner)), QColor(Picture("main-window.png").pixel(Corner)));
}

TEST_F(MainWindowTest, TheTagEditorScreenshotMatchesItsSize) {
    const QImage Shot = Picture("tag-editor.png");
    ASSERT_FALSE(Shot.isNull()) << "docs/tag-editor.png is missing; run scripts/take-screenshots";
    EXPECT_EQ(Shot.size(), ID3TagForm->size());
}

TEST_F(MainWindowTest, TheCopyTagsScreenshotShowsTheThirdMethodWithItsPreview) {
    const QImage Shot = Picture("copy-tags.png");
    ASSERT_FALSE(Shot.isNull()) << "docs/copy-tags.png is missing; run scripts/take-screenshots";
    ASSERT_TRUE(TakeTheSizeOf(Shot));
    // The pattern group is greyed out: its face differs from the picture
    // of the window where it is not.
    auto* Options = Control<QWidget>("rbRenameOption1");
    const QPoint Text =
        Options->mapTo(MainForm, QPoint(Options->width() / 2, Options->height() / 2));
    EXPECT_NE(Picture("main-window.png").copy(QRect(Text, QSize(40, 1))),
              Shot.copy(QRect(Text, QSize(40, 1))));
}

TEST_F(MainWindowTest, TheCustomFormatScreenshotShowsTheFormatsEditInUse) {
    const QImage Shot = Picture("custom-format.png");
    ASSERT_FALSE(Shot.isNull())
        << "docs/custom-format.png is missing; run scripts/take-screenshots";
    ASSERT_TRUE(TakeTheSizeOf(Shot));
    // The edit is enabled there and greyed in the picture of the window.
    auto* Edit = Control<QWidget>("txtCustomFormat");
    const QPoint Inside = Edit->mapTo(MainForm, QPoint(Edit->width() - 6, Edit->height() / 2));
    EXPECT_NE(QColor(Shot.pixel(Inside)), QColor(Picture("main-window.png").pixel(Inside)));
    EXPECT_EQ(QColor(Shot.pixel(Inside)), QColor(Qt::white));
}

TEST_F(MainWindowTest, TheCodePageMenuScreenshotShowsTheWindowAndItsMenu) {
    const QImage Shot = Picture("code-page-menu.png");
    ASSERT_FALSE(Shot.isNull())
        << "docs/code-page-menu.png is missing; run scripts/take-screenshots";
    EXPECT_GT(Shot.width(), MainForm->width()) << "the menu opens beside the window";
    EXPECT_GE(Shot.height(), MainForm->height());
}
