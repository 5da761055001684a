#pragma once

// Keeps an edit of the tag editor within the bytes its tag field holds, as
// the list's code page stores the text (TTagCodec). Typed or pasted text that does not fit is cut
// after its last whole character that does, as a maximum length would cut it; the text shown when
// the editor opened is accepted as it is, since an untouched field keeps its own bytes.

#include "codepage/TagCodec.h"

#include <QString>
#include <QValidator>

#include <cstddef>

class TTagFieldValidator : public QValidator {
    Q_OBJECT
public:
    explicit TTagFieldValidator(std::size_t Width, QObject* parent = nullptr);

    void SetShown(const QString& Shown, std::size_t ShownBytes);
    void SetCodec(const TTagCodec& Codec) { FCodec = Codec; }
    // The comment holds 28 bytes while a track is set, 30 otherwise.
    void SetWidth(std::size_t Width) { FWidth = Width; }
    // Text cut after its last whole character that fits.
    QString Fitted(QString Text) const;
    // The bytes Text will take in the field once saved.
    std::size_t BytesOf(const QString& Text) const;
    std::size_t RoomLeft(const QString& Text) const;
    // Why Text cannot be stored as it is typed, in a few words naming the
    // characters the code page cannot hold; empty when it can.
    QString Refusal(const QString& Text) const;

    State validate(QString& Input, int& Pos) const override;

private:
    std::size_t FWidth;
    TTagCodec FCodec;
    QString FShown;
    std::size_t FShownBytes = 0;
    // The last text let through: a longer one was typed or pasted into, and
    // loses the end of what was put in; a shorter one loses its own end.
    mutable QString FLast;
};
