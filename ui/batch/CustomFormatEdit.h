#pragma once

// The edit of the user's own name format: its text remembered between
// runs, and marked, with the reason in its tool tip, while it cannot be
// used.

#include <QPalette>
#include <QString>

class QLineEdit;
class TMediaInfoList;

class TCustomFormatEdit {
public:
    // Gives Edit the text remembered (a first start: "%artist% - %title%").
    explicit TCustomFormatEdit(QLineEdit* Edit);

    void Remember(const QString& Text);
    // Marks the edit while its format cannot be used over List, or clears
    // the mark.
    void ShowRefusal(const TMediaInfoList& List);

private:
    QLineEdit* FEdit;
    QPalette FPlain;
};
