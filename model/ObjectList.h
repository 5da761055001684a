#pragma once

// An ordered list that owns its elements. Removing an element releases it;
// nothing may use an element after it has left the list.

#include "CorvaneError.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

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

    // Trades elements with Other, whole.
    void Swap(TObjectList& Other) { FItems.swap(Other.FItems); }

private:
    bool InRange(std::int32_t Index) const { return Index >= 0 && Index < Count(); }

    TArrayOfItems FItems;
};
