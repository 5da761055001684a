/*
 * Sets the application's name, version and icon, and makes and deletes its two windows. The tag
 * editor is handed the main window, so that is made first and deleted last.
 */
#include "desktop/AppWindows.h"

#include "ID3TagFormU.h"
#include "MainFormU.h"
#include "desktop/CommandLine.h"

#include <QApplication>
#include <QIcon>

void InitApplication() {
    QCoreApplication::setApplicationName("Corvane");
    QCoreApplication::setApplicationVersion(ProgramVersion());
    QApplication::setWindowIcon(QIcon(":/icons/corvane.svg"));
}

void CreateWindows() {
    MainForm = new TMainForm;
    ID3TagForm = new TID3TagForm(MainForm);
}

void DestroyWindows() {
    delete ID3TagForm;
    ID3TagForm = nullptr;
    delete MainForm;
    MainForm = nullptr;
}
