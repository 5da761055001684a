#pragma once

// Driving the real windows offscreen: finding controls by their object
// names, answering modal dialogs as a user would, and reading what the
// window shows.

#include "ID3TagFormU.h"
#include "MainFormU.h"
#include "desktop/AppWindows.h"

#include <QListWidget>
#include <QStringList>
#include <QTimer>
#include <QTreeView>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// A control of the main window (the tag editor, a child window of it, has
// a "btnCancel" of its own).
template <class T> T* Control(const char* Name) {
    for (T* Found : MainForm->findChildren<T*>(Name))
        if (Found->window() == MainForm)
            return Found;
    ADD_FAILURE() << "no control named " << Name << " in the main window";
    return nullptr;
}

template <class T> T* EditorControl(const char* Name) {
    T* Found = ID3TagForm->findChild<T*>(Name);
    if (!Found)
        ADD_FAILURE() << "no control named " << Name << " in the tag editor";
    return Found;
}

// Calls Answer with the next modal window once it shows, from inside the
// modal loop; the dialog must be ended by Answer.
void WhenModalShown(std::function<void(QWidget*)> Answer);

// Answers the next file dialog with these paths (one folder, or files of one folder).
void AnswerFileDialog(const std::vector<std::string>& Paths);
void CancelNextDialog();

// The text and caption of the next message box, which is closed with its
// first button.
struct TMessageSeen {
    QString Caption;
    QString Text;
    QStringList Buttons;
};
void RecordNextMessageBox(TMessageSeen& Seen, int ButtonToPress = 0);

// For a test that expects no dialog: a modal window that opens while the
// guard lives is a failure, and is closed at once so the test cannot hang
// in it.
class TNoDialogExpected {
public:
    TNoDialogExpected();
    ~TNoDialogExpected();

private:
    QTimer* FWatch;
};

// Runs the application's event loop as the program does, with Start called
// from inside it; returns the loop's exit code, or 99 when the loop has not
// ended within five seconds.
int RunEventLoop(std::function<void()> Start);

// Makes W's window the active one and gives W the keyboard, as a click
// would; offscreen, a closed dialog does not hand activation back at once.
void GiveFocus(QWidget* W);

// Lists files through "Add files", or a folder through "Add folder", with
// their dialogs answered as a user would.
void ListFiles(const std::vector<std::string>& Paths);
void ListFolder(const std::string& Folder);
// Each row's accessible description, as a screen reader reads it (with the
// preview on: what will become of each file).
QStringList RowDescriptions();

QStringList LogLines();
// The paths of the media list's entries, in list order.
std::vector<std::string> ListedPaths();
QStringList RowTexts();
int SelectedRow();
void SelectRow(int Row);

// Opens the windows as the program does, for one test.
class MainWindowTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};
