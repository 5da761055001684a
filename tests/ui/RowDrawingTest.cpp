// The rows' pixels on a grabbed image of the list.

#include "TestFiles.h"
#include "UiTestSupport.h"

#include <QIcon>
#include <QImage>
#include <QToolButton>
#include <QTreeView>

namespace {

// Fill puts files into the list through the window's own add button, Grab turns the drawn list
// into an image, and Row gives a row's rectangle in viewport coordinates. Tests use those
// coordinates directly as pixel positions in the image, which holds while one logical pixel is one
// image pixel.
class RowDrawingTest : public MainWindowTest {
protected:
    TTempDir Dir;
    QTreeView* List() { return Control<QTreeView>("lstMediaNames"); }
    QImage Grab() {
        return List()->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    QRect Row(int I) { return List()->visualRect(List()->model()->index(I, 0)); }

    // Writes one file per tail, song0.mp3 onwards, each 200 filler bytes followed by the tail. An
    // empty tail therefore leaves a file without a tag. The dialog's answer has to be in place
    // before the click that asks for it.
    void Fill(const std::vector<std::string>& Tails) {
        std::vector<std::string> Paths;
        for (std::size_t I = 0; I < Tails.size(); ++I) {
            Paths.push_back(Dir / ("song" + std::to_string(I) + ".mp3"));
            WriteBytes(Paths.back(), std::string(200, '\x11') + Tails[I]);
        }
        AnswerFileDialog(Paths);
        Control<QToolButton>("btnAddFiles")->click();
    }
};

// Text is antialiased: its pixels blend into the background, so a stroke is
// found by being near the text colour rather than equal to it.
template <class P> bool HasPixel(const QImage& Image, const QRect& Area, P Matches) {
    // QRect's bottom and right are the last row and column inside the area, hence "<=".
    for (int Y = Area.top(); Y <= Area.bottom(); ++Y)
        for (int X = Area.left(); X <= Area.right(); ++X)
            if (Matches(QColor(Image.pixel(X, Y))))
                return true;
    return false;
}

// The red limit keeps the selected row's background out: even its palest blue, near (166, 202,
// 240), has too much red to count as ink.
bool IsBlueInk(const QColor& C) {
    return C.blue() > 200 && C.red() < 110 && C.green() < 110;
}

// No colour passes both this and IsBlueInk, since blue would have to be below 110 and above 200 at
// once.
bool IsDarkInk(const QColor& C) {
    return C.red() < 110 && C.green() < 110 && C.blue() < 110;
}

} // namespace

TEST_F(RowDrawingTest, RowsAlternateAndTheSelectedRowHasTheGradientAndBlueText) {
    Fill({TagBytes("T", "A", "B"), TagBytes("T", "", ""), "", TagBytes("T", "A", "B")});
    SelectRow(3);
    const QImage Image = Grab();
    const int Right = Image.width() - 2;
    EXPECT_GE(Row(0).height(), 16);

    EXPECT_EQ(QColor(Image.pixel(Right, Row(0).top())), QColor(249, 249, 249));
    EXPECT_EQ(QColor(Image.pixel(Right, Row(1).top())), QColor(255, 255, 255));
    EXPECT_EQ(QColor(Image.pixel(Right, Row(2).bottom())), QColor(249, 249, 249));

    const QRect Sel = Row(3);
    const int H = Sel.height();
    // The multiplication comes before the integer division, which drops the fraction. With H = 16
    // and K = 8, red is 245 - 632 / 16 = 245 - 39 = 206, green 229 and blue 248. At K = H - 1 the
    // end colour (166, 202, 240) is not quite reached.
    for (int K : {0, 1, H / 2, H - 1}) {
        const QColor Expected(245 + (166 - 245) * K / H, 255 + (202 - 255) * K / H,
                              255 + (240 - 255) * K / H);
        EXPECT_EQ(QColor(Image.pixel(Right, Sel.top() + K)), Expected) << "line " << K;
    }
    const QRect Text0(18, Row(0).top(), 60, Row(0).height());
    // Dark ink in row 0 can stand for the palette's text colour only if that colour is itself
    // dark.
    ASSERT_TRUE(IsDarkInk(List()->palette().color(QPalette::WindowText)));
    EXPECT_TRUE(HasPixel(Image, QRect(18, Sel.top(), 60, H), IsBlueInk)) << "selected text is blue";
    EXPECT_FALSE(HasPixel(Image, QRect(18, Sel.top(), 60, H), IsDarkInk));
    EXPECT_TRUE(HasPixel(Image, Text0, IsDarkInk)) << "other rows in the window-text colour";
    EXPECT_FALSE(HasPixel(Image, Text0, IsBlueInk));
    // The text starts at x = 18: nothing of it stands between picture and text.
    EXPECT_FALSE(HasPixel(Image, QRect(17, Row(0).top(), 1, Row(0).height()), IsDarkInk));
}

TEST_F(RowDrawingTest, ADarkThemesLightTextIsDrawnDarkOnTheLightRows) {
    QPalette Dark = List()->palette();
    // Drawn as it is, this text would be only 11 levels from the 249 grey of an even row.
    Dark.setColor(QPalette::WindowText, QColor(238, 238, 238));
    List()->setPalette(Dark);
    Fill({TagBytes("T", "A", "B"), TagBytes("T", "A", "B")});
    // A selected row would bring blue text and the gradient, and fail both checks below.
    List()->clearSelection();
    const QImage Image = Grab();
    for (int I : {0, 1}) {
        const QRect Text(18, Row(I).top(), 60, Row(I).height());
        EXPECT_TRUE(HasPixel(Image, Text, IsDarkInk)) << "row " << I << " is readable";
    }
    EXPECT_EQ(QColor(Image.pixel(Image.width() - 2, Row(0).top())), QColor(249, 249, 249))
        << "the row colours stay";
}

TEST_F(RowDrawingTest, EachRowShowsThePictureOfItsStatusAtXOne) {
    Fill({TagBytes("T", "A", "B"), TagBytes("T", "", ""), ""});
    SelectRow(0);
    // Row 0 must be unselected for its left edge to show the plain 249 grey checked at the end.
    List()->clearSelection();
    const QImage Image = Grab();
    // A pixel of each picture away from its mark tells its colour; the
    // picture's own (4, 5) or (4, 12) stands at (5, top + 5) or (5, top + 12).
    auto At = [&](int I, int Y) { return QColor(Image.pixel(1 + 4, Row(I).top() + Y)); };
    const QColor Complete = At(0, 5), Incomplete = At(1, 12), NoTag = At(2, 5);
    EXPECT_GT(Complete.green(), Complete.red() + 60) << "green disc";
    EXPECT_GT(Incomplete.red(), 150);
    EXPECT_GT(Incomplete.green(), 120) << "yellow triangle";
    EXPECT_GT(NoTag.red(), NoTag.green() + 80) << "red disc";
    EXPECT_EQ(QColor(Image.pixel(0, Row(0).top() + 8)), QColor(249, 249, 249))
        << "nothing left of x = 1";
}

TEST(Artwork, EveryPictureIsDrawnSharpAtTwiceTheSize) {
    for (const char* Name :
         {"status-complete", "status-incomplete", "status-notag", "list-add", "list-remove",
          "folder-search", "list-clear", "edit-undo", "document-save", "magic-wand", "corvane",
          "preview", "preview-change", "preview-same", "preview-fail"}) {
        const QIcon Icon(QString(":/icons/%1.svg").arg(Name));
        // QIcon does not enlarge a bitmap beyond its own size, so the size of the result can tell
        // a vector source from a small bitmap.
        const QImage Double = Icon.pixmap(QSize(16, 16), 2.0).toImage();
        // Rendered from the vector at 32 x 32, not a 16 x 16 bitmap scaled up.
        EXPECT_EQ(Double.size(), QSize(32, 32)) << Name;
        EXPECT_TRUE(Double.hasAlphaChannel()) << Name;
        // Counts each pixel that is not fully transparent, faint edges included. The limit of 40
        // out of 1024 catches a picture that has the right size but comes out blank.
        int Opaque = 0;
        for (int Y = 0; Y < 32; ++Y)
            for (int X = 0; X < 32; ++X)
                Opaque += qAlpha(Double.pixel(X, Y)) > 0;
        EXPECT_GT(Opaque, 40) << Name << " draws something";
    }
}
