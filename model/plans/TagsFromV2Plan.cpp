/*
 * Builds one planned ID3v1 write per list entry out of the text of its ID3v2 tag. PlanTagsFromV2
 * takes the list's codec and hands PlanWrites a callback; TagStepFromV2 reads the tag, lets
 * RecordFromID3v2 build the record and compares it with the end the entry holds. Nothing here
 * writes to a file.
 */
#include "plans/TagsFromV2Plan.h"

#include "tags/TagFile.h"

#include <cstring>

TTagStep TagStepFromV2(const TMediaInfo& Entry, const TTagCodec& Codec) {
    TTagStep Step;
    Step.Whole = true;
    TID3v2Text Text;
    if (ReadID3v2(Entry.FileName(), Text) != TID3v2Read::Found) {
        Step.Action = TTagAction::NoSource;
        return Step;
    }
    // Step.Tag is filled only on Filled; otherwise the step leaves early, with Fits and Placing
    // not set here.
    if (const TFill Fill =
            RecordFromID3v2(Text, Codec, Step.Tag, &Step.Unstorable, &Step.Shortened, &Step.AsUtf8);
        Fill != TFill::Filled) {
        Step.Action = TTagAction::Unstorable;
        Step.ReadsBack = Fill == TFill::ReadsBack;
        return Step;
    }
    Step.Fits = true;
    Step.Placing = PlacingOf(Entry);
    // The whole record is compared, so a difference in padding or genre alone still makes a write.
    const bool AlreadySo = Entry.ReadsTag() && IsID3v1Tag(Entry.End()) &&
                           std::memcmp(&Entry.End(), &Step.Tag, ID3v1TagSize) == 0;
    Step.Action = AlreadySo ? TTagAction::Unchanged : TTagAction::Write;
    return Step;
}

TFill RecordFromID3v2(const TID3v2Text& Text, const TTagCodec& Codec, TID3v1Tag& Record,
                      std::string* Unstorable, std::uint8_t* Shortened, std::uint8_t* AsUtf8) {
    TID3v1Tag Made = StampedID3v1Tag(EmptyID3v1Tag());
    std::string Refused, ReadsBack;
    std::uint8_t Cut = 0, Utf8 = 0;
    // Bytes a short text doesn't reach keep what EmptyID3v1Tag put there. Bit marks the field in
    // both masks.
    auto Store = [&](const std::string& Field, char* Into, std::size_t Width, std::uint8_t Bit) {
        const TEncoded Stored = Codec.Fit(Field, Width);
        Cut |= Stored.Cut ? Bit : 0;
        Utf8 |= Stored.AsUtf8 ? Bit : 0;
        // A refusal doesn't stop the loop of fields: each text field is tried, so the message can
        // cover several.
        AddRefusal(Stored.Unstorable.empty() ? ReadsBack : Refused, Stored, Field);
        std::memcpy(Into, Stored.Bytes.data(), std::min(Stored.Bytes.size(), Width));
    };
    Store(Text.Title, Made.Title, sizeof Made.Title, tfTitle);
    Store(Text.Artist, Made.Artist, sizeof Made.Artist, tfArtist);
    Store(Text.Album, Made.Album, sizeof Made.Album, tfAlbum);
    // The year bypasses the codec: its bytes are copied as they are, and a cut isn't noted in
    // Shortened.
    std::memcpy(Made.Year, Text.Year.data(), std::min(Text.Year.size(), sizeof Made.Year));
    // ID3v1.1: a track takes the comment's last byte, after a zero byte.
    Store(Text.Comment, Made.Comment, Text.Track > 0 ? 28 : sizeof Made.Comment, tfComment);
    if (Text.Track > 0) {
        Made.Comment[28] = '\0';
        // The track is one binary byte, not digits: track 12 is stored as the value 12.
        Made.Comment[29] = static_cast<char>(Text.Track);
    }
    Made.Genre = static_cast<unsigned char>(Text.Genre);
    // Characters that can't be stored outrank text that reads back differently. On either, Record,
    // Shortened and AsUtf8 stay untouched.
    if (!Refused.empty() || !ReadsBack.empty()) {
        if (Unstorable)
            *Unstorable = Refused.empty() ? ReadsBack : Refused;
        return Refused.empty() ? TFill::ReadsBack : TFill::Unstorable;
    }
    Record = Made;
    if (Shortened)
        *Shortened = Cut;
    if (AsUtf8)
        *AsUtf8 = Utf8;
    return TFill::Filled;
}

TTagPlan PlanTagsFromV2(const TMediaInfoList& List, TDiskCheck Check, TPlanReach Reach,
                        const TGoOn& GoOn, TDiskFacts* Facts) {
    const TTagCodec Codec = List.Codec();
    return PlanWrites(
        List, Check, Reach, [&](const TMediaInfo& Entry) { return TagStepFromV2(Entry, Codec); },
        GoOn, Facts);
}
