#pragma once

// The code page the list's tags are read and written in, chosen in the
// menu of the list's tool bar: "Automatic" (which names what it detected)
// or one code page. The choice is remembered between runs; the detection
// follows every change of the list.

#include "codepage/CodePage.h"

#include <QObject>

#include <optional>
#include <vector>

class QAction;
class QToolButton;
class TMediaInfoList;

class TCodePageMenu : public QObject {
    Q_OBJECT
public:
    // Gives Button its menu, and List the code page chosen in an earlier run.
    TCodePageMenu(QToolButton* Button, TMediaInfoList& List, QObject* parent = nullptr);

    void Show();
    // Takes Page (nothing: Automatic) for the list and remembers it.
    void Choose(std::optional<TCodePage> Page);
    // The list has changed: its code page is detected anew.
    void FollowList();

signals:
    // The user picked an entry; nothing has changed yet.
    void Picked(std::optional<TCodePage> Page);

private:
    // The menu's entries, its button and the text of the list as the list
    // reads it now.
    void ShowCodePage();

    struct TEntry {
        QAction* Action;
        std::optional<TCodePage> Page; // nothing: Automatic
    };
    QToolButton* FButton;
    TMediaInfoList& FList;
    std::vector<TEntry> FEntries;
};
