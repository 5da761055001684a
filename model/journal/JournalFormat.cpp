/*
 * Turns a batch and its changes into the journal's bytes and reads such bytes back. The Append
 * functions add whole records to a string the caller holds, so the order of calls decides what the
 * bytes mean: Start, AppendBatch, then entries and withdrawals, AppendEnd, and AppendUndoBegun
 * last. Parse walks that sequence, checks a record's CRC-32 before looking inside it, and hands
 * the payload to a TReader. Writer and reader share no description of the layout, so a change to a
 * field's order or width must be made on both sides.
 */
#include "journal/JournalFormat.h"
#include "door/RenameNoReplace.h"

#include <array>
#include <cstring>
#include <type_traits>
#include <vector>

namespace JournalFormat {

namespace {

constexpr std::string_view Magic = "CORVANE JOURNAL\n";
constexpr std::uint32_t Version = 1;

// The type is the first byte of a payload, so these values are on disk: changing one makes
// journals already written unreadable.
enum TRecord : char {
    BatchRecord = 'B',
    RenameRecord = 'R',
    TagWriteRecord = 'W',
    WithdrawRecord = 'X',
    EndRecord = 'E',
    UndoBegunRecord = 'U', // after the end: an undo began, and may not have ended
};

// The width of T is the width on disk, so changing a member's type changes the format. Shifting
// gives the same bytes on any machine: a 32-bit 300, 0x12C, becomes 2C 01 00 00.
template <class T> void Put(std::string& Out, T Value) {
    auto Bits = static_cast<std::uint64_t>(static_cast<std::make_unsigned_t<T>>(Value));
    char Bytes[sizeof(T)];
    for (std::size_t I = 0; I < sizeof(T); ++I, Bits >>= 8)
        Bytes[I] = static_cast<char>(Bits & 0xFF);
    Out.append(Bytes, sizeof(T));
}

void PutString(std::string& Out, std::string_view Text) {
    Put(Out, static_cast<std::uint32_t>(Text.size()));
    Out += Text;
}

void PutIdentity(std::string& Out, const TFileIdentity& Id) {
    Put(Out, Id.Device);
    Put(Out, Id.Inode);
    Put(Out, Id.Size);
    Put(Out, Id.ModifiedSec);
    Put(Out, Id.ModifiedNsec);
    Put(Out, Id.Type);
}

// A record is built in place: its frame is written once the payload that
// follows it is there.
std::size_t OpenRecord(std::string& Out, char Type) {
    // An offset and not a pointer, since Out may move as the payload grows.
    const std::size_t Frame = Out.size();
    Out.append(8, '\0');
    // The type belongs to the payload, so the length counts it and the CRC covers it.
    Out += Type;
    return Frame;
}

// The sum is taken before Out is changed, as Payload is a view into it. An end record has a
// payload of 5 bytes, type and count, and takes 13 in the journal.
void CloseRecord(std::string& Out, std::size_t Frame) {
    const std::string_view Payload(Out.data() + Frame + 8, Out.size() - Frame - 8);
    std::string Head;
    Put(Head, static_cast<std::uint32_t>(Payload.size()));
    Put(Head, Crc32(Payload));
    Out.replace(Frame, 8, Head);
}

// Reads fields off a record's payload; once a field does not fit, every
// later one fails too.
class TReader {
public:
    explicit TReader(std::string_view Bytes) : FBytes(Bytes) {}
    bool Ok() const { return FOk; }
    bool AtEnd() const { return FPos == FBytes.size(); }

    // A field that does not fit gives zero, so a caller may read a whole record and ask Ok() once
    // at the end.
    template <class T> T Get() {
        if (!Need(sizeof(T)))
            return T{};
        std::uint64_t Bits = 0;
        for (std::size_t I = 0; I < sizeof(T); ++I)
            Bits |= std::uint64_t{static_cast<unsigned char>(FBytes[FPos + I])} << (8 * I);
        FPos += sizeof(T);
        return static_cast<T>(static_cast<std::make_unsigned_t<T>>(Bits));
    }
    std::string GetString() {
        const auto Size = Get<std::uint32_t>();
        // When the length itself did not fit, Size is 0, and Need(0) still fails because FOk stays
        // false.
        if (!Need(Size))
            return {};
        std::string Text(FBytes.substr(FPos, Size));
        FPos += Size;
        return Text;
    }
    void GetBytes(void* Into, std::size_t Size) {
        if (!Need(Size))
            return;
        std::memcpy(Into, FBytes.data() + FPos, Size);
        FPos += Size;
    }
    TFileIdentity GetIdentity() {
        TFileIdentity Id;
        Id.Device = Get<std::uint64_t>();
        Id.Inode = Get<std::uint64_t>();
        Id.Size = Get<std::int64_t>();
        Id.ModifiedSec = Get<std::int64_t>();
        Id.ModifiedNsec = Get<std::uint32_t>();
        Id.Type = Get<std::uint32_t>();
        return Id;
    }

private:
    // FPos never passes the end, so the subtraction cannot wrap, as FPos + Size could where size_t
    // has 32 bits.
    bool Need(std::size_t Size) {
        FOk = FOk && Size <= FBytes.size() - FPos;
        return FOk;
    }

    std::string_view FBytes;
    std::size_t FPos = 0;
    bool FOk = true;
};

bool ReadBatch(TReader& In, TJournalBatch& Batch) {
    Batch.Kind = static_cast<TBatchKind>(In.Get<std::uint8_t>());
    Batch.StartedMs = In.Get<std::int64_t>();
    // Count comes from the file; the loop stops at the first string that does not fit, so a wrong
    // count does not make it run on.
    const auto Count = In.Get<std::uint32_t>();
    for (std::uint32_t I = 0; I < Count && In.Ok(); ++I)
        Batch.ListBefore.push_back(In.GetString());
    // The kind was cast from a raw byte and may match no enumerator. A new kind has to be added
    // here too, or its journals are refused.
    const bool KnownKind = Batch.Kind == TBatchKind::Rename || Batch.Kind == TBatchKind::Autoset ||
                           Batch.Kind == TBatchKind::TagsFromV2 ||
                           Batch.Kind == TBatchKind::SaveTag;
    return In.Ok() && In.AtEnd() && KnownKind;
}

bool ReadEntry(TReader& In, char Type, TJournalEntry& Entry) {
    if (Type == RenameRecord) {
        Entry.Kind = TJournalEntry::TKind::Rename;
        Entry.Path = In.GetString();
        Entry.NewPath = In.GetString();
        Entry.Identity = In.GetIdentity();
        const auto Rules = In.Get<std::uint8_t>();
        Entry.Rules = Rules ? TNameRules::CaseInsensitive : TNameRules::Posix;
        return In.Ok() && In.AtEnd() && Rules <= 1;
    }
    Entry.Kind = TJournalEntry::TKind::TagWrite;
    Entry.Path = In.GetString();
    Entry.Identity = In.GetIdentity();
    const auto Appended = In.Get<std::uint8_t>();
    Entry.Appended = Appended != 0;
    In.GetBytes(&Entry.OldEnd, ID3v1TagSize);
    In.GetBytes(&Entry.NewTag, ID3v1TagSize);
    // The disk's family; a record of an earlier version ends before it.
    std::uint8_t Rules = 0;
    if (In.Ok() && !In.AtEnd())
        Rules = In.Get<std::uint8_t>();
    Entry.Rules = Rules ? TNameRules::CaseInsensitive : TNameRules::Posix;
    // The time a write taken back had left, in a journal of changes taken back.
    if (In.Ok() && !In.AtEnd()) {
        // These two are written together or not at all. Optional fields are told by position, so
        // they can only follow the rules byte.
        Entry.LeftSec = In.Get<std::int64_t>();
        Entry.LeftNsec = In.Get<std::uint32_t>();
        if (Entry.LeftSec < 0 || Entry.LeftNsec >= 1000000000)
            return false;
    }
    return In.Ok() && In.AtEnd() && Appended <= 1 && Rules <= 1;
}

} // namespace

std::string Start() {
    std::string Out(Magic);
    Put(Out, Version);
    return Out;
}

void AppendBatch(std::string& Out, const TJournalBatch& Batch) {
    const std::size_t Frame = OpenRecord(Out, BatchRecord);
    Put(Out, static_cast<std::uint8_t>(Batch.Kind));
    Put(Out, Batch.StartedMs);
    Put(Out, static_cast<std::uint32_t>(Batch.ListBefore.size()));
    for (const std::string& Path : Batch.ListBefore)
        PutString(Out, Path);
    CloseRecord(Out, Frame);
}

void AppendEntry(std::string& Out, const TJournalEntry& Entry) {
    if (Entry.Kind == TJournalEntry::TKind::Rename) {
        const std::size_t Frame = OpenRecord(Out, RenameRecord);
        PutString(Out, Entry.Path);
        PutString(Out, Entry.NewPath);
        PutIdentity(Out, Entry.Identity);
        Put(Out, static_cast<std::uint8_t>(Entry.Rules == TNameRules::CaseInsensitive));
        CloseRecord(Out, Frame);
        return;
    }
    const std::size_t Frame = OpenRecord(Out, TagWriteRecord);
    PutString(Out, Entry.Path);
    PutIdentity(Out, Entry.Identity);
    Put(Out, static_cast<std::uint8_t>(Entry.Appended));
    Out.append(reinterpret_cast<const char*>(&Entry.OldEnd), ID3v1TagSize);
    Out.append(reinterpret_cast<const char*>(&Entry.NewTag), ID3v1TagSize);
    Put(Out, static_cast<std::uint8_t>(Entry.Rules == TNameRules::CaseInsensitive));
    // A negative LeftSec means there is no such time; the record then ends at the rules byte, and
    // ReadEntry skips both fields.
    if (Entry.LeftSec >= 0) {
        Put(Out, Entry.LeftSec);
        Put(Out, Entry.LeftNsec);
    }
    CloseRecord(Out, Frame);
}

void AppendEnd(std::string& Out, std::uint32_t Changed) {
    const std::size_t Frame = OpenRecord(Out, EndRecord);
    Put(Out, Changed);
    CloseRecord(Out, Frame);
}

void AppendUndoBegun(std::string& Out) {
    const std::size_t Frame = OpenRecord(Out, UndoBegunRecord);
    CloseRecord(Out, Frame);
}

// Index counts from 0 over the entries appended so far, withdrawn ones included.
void AppendWithdrawal(std::string& Out, std::uint32_t Index) {
    const std::size_t Frame = OpenRecord(Out, WithdrawRecord);
    Put(Out, Index);
    CloseRecord(Out, Frame);
}

void Parse(std::string_view Bytes, TJournalLoad& Load) {
    std::vector<bool> Withdrawn;
    if (Bytes.empty()) {
        Load.Why = "it is empty";
        return;
    }
    if (Bytes.size() < StartSize || Bytes.substr(0, Magic.size()) != Magic) {
        Load.Why = "it is not a journal of this program";
        return;
    }
    TReader Head(Bytes.substr(Magic.size(), 4));
    if (const auto Found = Head.Get<std::uint32_t>(); Found != Version) {
        Load.Why = "it was written by another version (" + std::to_string(Found) + ")";
        return;
    }
    std::size_t Pos = StartSize;
    bool First = true;
    while (Pos < Bytes.size() && !Load.UndoBegun) {
        TReader Frame(Bytes.substr(Pos, std::min<std::size_t>(8, Bytes.size() - Pos)));
        const auto Size = Frame.Get<std::uint32_t>();
        const auto Crc = Frame.Get<std::uint32_t>();
        // Frame.Ok() comes first: it proves that 8 bytes are left, so the subtraction cannot go
        // below zero. After the end mark a torn frame is no cut, since the batch itself was read
        // whole.
        if (!Frame.Ok() || Size > Bytes.size() - Pos - 8) {
            Load.CutShort = !Load.Finished;
            break;
        }
        const std::string_view Payload = Bytes.substr(Pos + 8, Size);
        Pos += 8 + Size;
        // The CRC-32 of no bytes is 0, so a frame of eight zero bytes would match its sum. The
        // test for an empty payload turns it down and keeps Payload[0] below valid.
        bool Whole = Crc32(Payload) == Crc && !Payload.empty();
        // After the end mark, only the mark of an undo begun counts.
        if (Load.Finished) {
            Load.UndoBegun = Whole && Payload.size() == 1 && Payload[0] == UndoBegunRecord;
            break;
        }
        if (Whole) {
            TReader In(Payload.substr(1));
            const char Type = Payload[0];
            // The batch must come first; a second batch record falls through to the last branch
            // and counts as damage.
            if (First) {
                Whole = Type == BatchRecord && ReadBatch(In, Load.Batch);
            } else if (Type == RenameRecord || Type == TagWriteRecord) {
                TJournalEntry Entry;
                Whole = ReadEntry(In, Type, Entry);
                if (Whole)
                    Load.Entries.push_back(std::move(Entry));
            } else if (Type == WithdrawRecord) {
                // A withdrawal may name only an entry already read. The entry is marked and not
                // erased, as erasing would shift the indexes that later withdrawals use.
                const auto Index = In.Get<std::uint32_t>();
                Whole = In.Ok() && In.AtEnd() && Index < Load.Entries.size();
                if (Whole) {
                    Withdrawn.resize(Load.Entries.size());
                    Withdrawn[Index] = true;
                }
            } else if (Type == EndRecord) {
                Load.Changed = In.Get<std::uint32_t>();
                Whole = In.Ok() && In.AtEnd();
                Load.Finished = Whole;
            } else {
                Whole = false;
            }
        }
        if (!Whole) {
            Load.Damaged = true;
            break;
        }
        First = false;
    }
    // Still set when no batch was read, so there is nothing to act on. The flags are cleared
    // because they tell where a readable journal stops.
    if (First) {
        Load.Why = Load.Damaged || Load.CutShort ? "its first record does not read right"
                                                 : "it holds no batch";
        Load.Damaged = Load.CutShort = false;
        return;
    }
    Withdrawn.resize(Load.Entries.size());
    std::size_t Kept = 0;
    for (std::size_t I = 0; I < Load.Entries.size(); ++I)
        if (!Withdrawn[I] && Kept++ != I)
            Load.Entries[Kept - 1] = std::move(Load.Entries[I]);
    Load.Entries.resize(Kept);
    Load.Status = TJournalLoad::TStatus::Read;
}

// "123456789" gives 0xCBF43926: eight bytes go through the wide loop, the ninth through the last
// one. Sums are on disk, so another method must give the same values.
std::uint32_t Crc32(std::string_view Bytes) {
    // CRC-32 (IEEE), eight bytes a step: the journal of a large batch is
    // tens of megabytes, all of it summed before a file is changed.
    using TTables = std::array<std::array<std::uint32_t, 256>, 8>;
    static const TTables Tables = [] {
        TTables T{};
        for (std::uint32_t N = 0; N < 256; ++N) {
            std::uint32_t C = N;
            for (int K = 0; K < 8; ++K)
                C = (C & 1) ? 0xEDB88320u ^ (C >> 1) : C >> 1;
            T[0][N] = C;
        }
        // T[K][N] is the effect of byte N followed by K zero bytes, which lets eight lookups be
        // combined by XOR.
        for (std::uint32_t N = 0; N < 256; ++N)
            for (std::size_t K = 1; K < 8; ++K)
                T[K][N] = (T[K - 1][N] >> 8) ^ T[0][T[K - 1][N] & 0xFF];
        return T;
    }();
    std::uint32_t Crc = 0xFFFFFFFFu;
    const auto* P = reinterpret_cast<const unsigned char*>(Bytes.data());
    std::size_t Left = Bytes.size();
    for (; Left >= 8; Left -= 8, P += 8) {
        const std::uint32_t Low = Crc ^ (std::uint32_t{P[0]} | std::uint32_t{P[1]} << 8 |
                                         std::uint32_t{P[2]} << 16 | std::uint32_t{P[3]} << 24);
        // The first byte of the step has seven more behind it and uses Tables[7]; the last has
        // none and uses Tables[0].
        Crc = Tables[7][Low & 0xFF] ^ Tables[6][(Low >> 8) & 0xFF] ^ Tables[5][(Low >> 16) & 0xFF] ^
              Tables[4][Low >> 24] ^ Tables[3][P[4]] ^ Tables[2][P[5]] ^ Tables[1][P[6]] ^
              Tables[0][P[7]];
    }
    for (; Left > 0; --Left, ++P)
        Crc = Tables[0][(Crc ^ *P) & 0xFF] ^ (Crc >> 8);
    return Crc ^ 0xFFFFFFFFu;
}

} // namespace JournalFormat
