#include "text/DisplayText.h"

#include "codepage/TagCodec.h"
#include "codepage/Utf8Text.h"

namespace {

constexpr char16_t EscapeBase = 0xDC00;

TCodePage ShownPage = TCodePage::Windows1252;

// Characters a row would show as nothing or as blank space, or that would
// reorder the characters around them: controls (C0, DEL, and C1, which a
// Windows-1252 tag read as Latin-1 is full of), line and paragraph
// separators, and the explicit direction overrides and isolates.
bool Unseen(QChar C) {
    switch (C.category()) {
    case QChar::Other_Control:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        break;
    }
    const char16_t U = C.unicode();
    return (U >= 0x202A && U <= 0x202E) || (U >= 0x2066 && U <= 0x2069);
}

} // namespace

void ShowTextInCodePage(TCodePage Page) {
    ShownPage = Page;
}

QString BytesToDisplay(std::string_view Bytes) {
    // As the list reads a tag's field, its reading rule included: bytes of
    // the code page that are also UTF-8 of unlikely text show as the code
    // page's text, as a rename would name the file.
    const std::string Text = TTagCodec::Chosen(ShownPage).Decode(Bytes);
    return QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size()));
}

QString NameToDisplay(std::string_view Bytes) {
    QString Text = BytesToDisplay(Bytes);
    for (QChar& C : Text)
        if (Unseen(C))
            C = QChar::ReplacementCharacter;
    return Text;
}

QString PathToQString(std::string_view Bytes) {
    QString Result;
    Result.reserve(static_cast<qsizetype>(Bytes.size()));
    for (std::size_t I = 0; I < Bytes.size();) {
        const std::size_t Length = Utf8SequenceLength(Bytes, I);
        if (Length == 0) {
            Result +=
                QChar(static_cast<char16_t>(EscapeBase + static_cast<unsigned char>(Bytes[I])));
            ++I;
        } else {
            Result += QString::fromUtf8(Bytes.data() + I, static_cast<qsizetype>(Length));
            I += Length;
        }
    }
    return Result;
}

std::string PathFromQString(const QString& Path) {
    std::string Result;
    Result.reserve(static_cast<std::size_t>(Path.size()));
    qsizetype Start = 0;
    auto Flush = [&](qsizetype End) {
        Result += Path.mid(Start, End - Start).toUtf8().toStdString();
    };
    for (qsizetype I = 0; I < Path.size(); ++I) {
        const char16_t C = Path[I].unicode();
        const bool Paired = I > 0 && Path[I - 1].isHighSurrogate();
        if (C >= EscapeBase + 0x80 && C <= EscapeBase + 0xFF && !Paired) {
            Flush(I);
            Result += static_cast<char>(C - EscapeBase);
            Start = I + 1;
        }
    }
    Flush(Path.size());
    return Result;
}

std::string TextToBytes(const QString& Text) {
    return Text.toUtf8().toStdString();
}
