#pragma once

// The log below the list: the selected file's status, or the lines of the
// last command. What a command adds is told to a screen reader together,
// once the command is done, wherever the keyboard is.

#include <QObject>
#include <QStringList>

#include <string_view>

class QListWidget;
class QTimer;
class TAnnouncer;

class TLogPane : public QObject {
    Q_OBJECT
public:
    // View is the log's list; the pane keeps its lines from now on.
    explicit TLogPane(QListWidget* View, QObject* parent = nullptr);

    // Lines end at CR LF, a lone CR or a lone LF.
    void SetText(std::string_view Text);
    // In place of every line, told to nobody: a status, not news.
    void SetLines(const QStringList& Lines);
    // Told to a screen reader with the others added by the same command.
    void AddLine(const QString& Line);
    // A line about the last batch's record, found at start: it stays at the
    // head of the log, whatever else the log shows, until ForgetNotices().
    void AddNotice(const QString& Line);
    void ForgetNotices();
    // Every line but the notices.
    void Clear();
    QStringList Lines() const;
    // The last line in view, not left below the selected file's status.
    void ShowLast();

private:
    void Announce();

    QListWidget* FView;
    QStringList FNotices;
    // The lines added since the log last showed a status.
    QStringList FUnannounced;
    QTimer* FAnnounceTimer;
    TAnnouncer* FAnnouncer;
};
