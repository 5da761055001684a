#pragma once

// Tells a screen reader a short text the moment it appears, wherever the
// keyboard is: the result of a batch lands in the log, which a screen reader
// would read only if the user went there. The announcer is an alert of no
// size that shows itself anew with the text as its name.

#include <QString>
#include <QWidget>

class TAnnouncer : public QWidget {
    Q_OBJECT
public:
    explicit TAnnouncer(QWidget* parent = nullptr);

    void Announce(const QString& Text);
};
