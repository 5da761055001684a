/*
 * Measures text by the bytes the codec encodes it to and cuts whole characters until it fits the
 * width. validate does this to the text being edited and Fitted to a text handed in, both through
 * BytesOf, which answers for the shown text with the count given to SetShown. SetShown also resets
 * FLast, the text validate compares with to tell whether the input grew.
 */
#include "editor/TagFieldValidator.h"

#include "text/DisplayText.h"

namespace {

// The start of the character that ends just before End.
qsizetype CharacterBefore(const QString& Text, qsizetype End) {
    // A character outside the basic plane takes two QChars, and removing one alone would leave
    // half a pair. End must be at least 1.
    const qsizetype Start = End - 1;
    if (Start > 0 && Text[Start].isLowSurrogate() && Text[Start - 1].isHighSurrogate())
        return Start - 1;
    return Start;
}

} // namespace

TTagFieldValidator::TTagFieldValidator(std::size_t Width, QObject* parent)
    : QValidator(parent), FWidth(Width) {}

void TTagFieldValidator::SetShown(const QString& Shown, std::size_t ShownBytes) {
    FShown = Shown;
    FShownBytes = ShownBytes;
    FLast = Shown;
}

std::size_t TTagFieldValidator::BytesOf(const QString& Text) const {
    return Text == FShown ? FShownBytes : FCodec.Encode(TextToBytes(Text)).Bytes.size();
}

std::size_t TTagFieldValidator::RoomLeft(const QString& Text) const {
    const std::size_t Bytes = BytesOf(Text);
    return Bytes < FWidth ? FWidth - Bytes : 0;
}

QString TTagFieldValidator::Refusal(const QString& Text) const {
    if (Text == FShown)
        return {};
    const TEncoded Stored = FCodec.Encode(TextToBytes(Text));
    if (!Stored.Unstorable.empty())
        return "\"" + QString::fromStdString(Stored.Unstorable) + "\" cannot be stored";
    if (!Stored.ReadsBackAs.empty())
        return "would read back as other text";
    return {};
}

QValidator::State TTagFieldValidator::validate(QString& Input, int& Pos) const {
    const bool Grew = Input.size() > FLast.size();
    // Each turn removes one character and measures again. With a width of 5 and one byte a
    // character, X typed after the b of "abcde" gives "abXcde" with Pos 3: End is 3, the X goes,
    // and Pos returns to 2.
    for (std::size_t Bytes = BytesOf(Input); Bytes > FWidth; Bytes = BytesOf(Input)) {
        // Typing at the cursor: what was put in ends just before it.
        const qsizetype End = Grew && Pos > 0 ? Pos : Input.size();
        const qsizetype Start = CharacterBefore(Input, End);
        Input.remove(Start, End - Start);
        if (Pos >= End)
            Pos -= static_cast<int>(End - Start);
        else if (Pos > Start)
            Pos = static_cast<int>(Start);
    }
    FLast = Input;
    // Input that is too long is cut rather than refused, so no other state is returned.
    return Acceptable;
}

QString TTagFieldValidator::Fitted(QString Text) const {
    while (BytesOf(Text) > FWidth)
        Text.truncate(CharacterBefore(Text, Text.size()));
    return Text;
}
