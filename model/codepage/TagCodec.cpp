#include "codepage/TagCodec.h"

#include "codepage/Utf8Text.h"

TTagCodec TTagCodec::Automatic(std::optional<TCodePage> Detected) {
    TTagCodec Codec;
    Codec.FPage = Detected.value_or(TCodePage::Windows1252);
    return Codec;
}

TTagCodec TTagCodec::Chosen(TCodePage Page) {
    TTagCodec Codec;
    Codec.FChosen = true;
    Codec.FPage = Page;
    return Codec;
}

std::string TTagCodec::Decode(std::string_view Bytes) const {
    return IsValidUtf8(Bytes) ? std::string(Bytes) : DecodeText(Bytes, FPage);
}

TEncoded TTagCodec::Encode(std::string_view Text) const {
    TEncoded Encoded = EncodeText(Text, FPage);
    if (!FChosen && !Encoded.Unstorable.empty())
        Encoded = {std::string(Text), {}};
    return Encoded;
}

TEncoded TTagCodec::Fit(std::string_view Text, std::size_t Width) const {
    TEncoded Whole = Encode(Text);
    if (Whole.Bytes.size() <= Width || !Whole.Unstorable.empty())
        return Whole;
    // Stored as UTF-8, or text that is no UTF-8 at all: cut as such.
    if (Whole.Bytes == Text)
        return {std::string(FitToWidth(Whole.Bytes, Width)), {}, true};
    // In the code page: whole characters, each as the code page stores it.
    std::size_t End = 0;
    std::string Stored;
    for (std::size_t Length; End < Text.size(); End += Length) {
        Length = std::max<std::size_t>(Utf8SequenceLength(Text, End), 1);
        const std::string Longer = EncodeText(Text.substr(0, End + Length), FPage).Bytes;
        if (Longer.size() > Width)
            break;
        Stored = Longer;
    }
    return {Stored, {}, true};
}
