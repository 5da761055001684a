#pragma once

// The media list: entries in the order the user gathered them, limited to the
// file types the system handles.

#include "CorvaneError.h"
#include "MediaInfo.h"
#include "codepage/TagCodec.h"
#include "door/RightsWatch.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// An ordered list that owns its elements. Removing an element releases it;
// nothing may use an element after it has left the list.
template <class T> class TObjectList {
public:
    using TArrayOfItems = std::vector<std::unique_ptr<T>>;

    std::int32_t Count() const { return static_cast<std::int32_t>(FItems.size()); }

    // The element at Index, or nullptr outside 0 .. Count() - 1.
    T* GetItem(std::int32_t Index) const {
        return InRange(Index) ? FItems[static_cast<std::size_t>(Index)].get() : nullptr;
    }

    // Neither a null element nor one already listed is refused.
    void Add(std::unique_ptr<T> Item) { FItems.push_back(std::move(Item)); }

    // Throws TCorvaneError "Index out of range" and changes nothing for an
    // index outside the list; the others keep their order.
    void Delete(std::int32_t Index) {
        if (!InRange(Index))
            throw TCorvaneError("Index out of range");
        FItems.erase(FItems.begin() + Index);
    }

    void Clear() { FItems.clear(); }

    // Removes every element whose index is marked; the others keep their
    // order. Marks past the end are ignored.
    void DeleteMarked(const std::vector<bool>& Marked) {
        std::size_t Kept = 0;
        for (std::size_t I = 0; I < FItems.size(); ++I)
            if (I >= Marked.size() || !Marked[I]) {
                if (Kept != I)
                    FItems[Kept] = std::move(FItems[I]);
                ++Kept;
            }
        FItems.resize(Kept);
    }

    // Puts the elements in the order Order gives: element i is then the one
    // that was at Order[i]. Order must name every index once; otherwise
    // throws TCorvaneError "Index out of range" and changes nothing.
    void Reorder(const std::vector<std::int32_t>& Order) {
        std::vector<bool> Named(FItems.size());
        for (const std::int32_t From : Order) {
            if (!InRange(From) || Named[static_cast<std::size_t>(From)])
                throw TCorvaneError("Index out of range");
            Named[static_cast<std::size_t>(From)] = true;
        }
        if (Order.size() != FItems.size())
            throw TCorvaneError("Index out of range");
        TArrayOfItems Moved;
        Moved.reserve(FItems.size());
        for (const std::int32_t From : Order)
            Moved.push_back(std::move(FItems[static_cast<std::size_t>(From)]));
        FItems.swap(Moved);
    }

    // Trades elements with Other, whole.
    void Swap(TObjectList& Other) { FItems.swap(Other.FItems); }

private:
    bool InRange(std::int32_t Index) const { return Index >= 0 && Index < Count(); }

    TArrayOfItems FItems;
};

class TMediaInfoList : public TObjectList<TMediaInfo> {
public:
    // ".mp3" or ".wma" in any letter case; only the text is looked at.
    static bool IsSupportedFile(const std::string& FileName);

    // Appends Item when its type is supported; otherwise Item is released and
    // the list is unchanged.
    void AddMedia(std::unique_ptr<TMediaInfo> Item);
    // Called with the number of entries done so far and of all, now and then
    // during a long load, so that a window can show that it works.
    using TProgress = std::function<void(std::int32_t Done, std::int32_t Total)>;

    // A loaded entry for every supported path, in order; others are skipped
    // without a word, and a path already listed is listed again. The files
    // are read many at a time (see TagReads.h).
    void AddFiles(const std::vector<std::string>& Files, const TProgress& Progress = {});

    // Every entry read anew; a file that shows unchanged since long before
    // the list's reads keeps what they found (TReadAgain, door/TagReads.h).
    void RefreshAll(const TProgress& Progress = {});
    // An index outside the list is ignored.
    void RefreshItem(std::int32_t Index);
    // These two take the watch on the listed folders along.
    void Clear();
    void Swap(TMediaInfoList& Other);

    // What the kernel told of changed rights in the listed folders since
    // their files were read: where it told nothing, TMediaInfo::Access()
    // still holds.
    const TRightsWatch& RightsWatch() const { return FRightsWatch; }

    // A moment by the wall clock and by the one that never goes back.
    struct TReadTime {
        timespec Wall{}, Steady{};
    };

    // How the text of the listed tags is read and written: in the code page
    // chosen (nothing: "Automatic"), or in the one detected.
    TTagCodec Codec() const;
    void ChooseCodePage(std::optional<TCodePage> Page);
    std::optional<TCodePage> ChosenCodePage() const { return FChosen; }
    // Works out the code page of the listed tags anew (those that pass the
    // header test: an untagged file's last bytes are audio). Called when
    // the list has changed; nothing when no tag says anything.
    void DetectCodePage();
    std::optional<TCodePage> DetectedCodePage() const { return FDetected; }
    // Whether the detected code page is Windows-1252 because the tags say
    // too little to tell (TCodePageDetector::TooLittleToTell).
    bool DetectedFromTooLittle() const { return FTooLittle; }

private:
    TRightsWatch FRightsWatch;
    // Every entry was read at this time or after it; nothing when not known.
    std::optional<TReadTime> FReadSince;
    std::optional<TCodePage> FChosen, FDetected;
    bool FTooLittle = false;
};
