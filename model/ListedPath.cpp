/*
 * Keeps paths in reference-counted blocks, each holding a folder prefix once and one or more names
 * after it. NewBlock allocates a block and writes the prefix; the constructor or Run then sets the
 * count and copies the names in. Copies share the block and raise its count, and the Release that
 * takes the last reference frees it. An empty path has no block.
 */
#include "ListedPath.h"

#include "names/PathRules.h"

#include <cstring>
#include <new>
#include <utility>

namespace {

std::string_view::size_type NameStart(std::string_view Path) {
    const auto Sep = LastPathSeparator(Path);
    // With the last separator at index 4 the name starts at 5; without one the whole path is the
    // name and the prefix is empty.
    return Sep == std::string_view::npos ? 0 : Sep + 1;
}

} // namespace

// The count is left at 0 and the name bytes unwritten, so the caller must set both before a path
// uses the block.
TListedPath::TBlock* TListedPath::NewBlock(std::string_view Prefix, std::size_t NameBytes) {
    void* Memory = ::operator new(sizeof(TBlock) + Prefix.size() + NameBytes);
    TBlock* Block = new (Memory) TBlock{{0}, static_cast<std::uint32_t>(Prefix.size())};
    std::memcpy(Block->Bytes(), Prefix.data(), Prefix.size());
    return Block;
}

TListedPath::TListedPath(std::string_view Path) {
    if (Path.empty())
        return;
    const auto Start = NameStart(Path);
    FBlock = NewBlock(Path.substr(0, Start), Path.size() - Start);
    FBlock->Refs = 1;
    std::memcpy(FBlock->Bytes() + Start, Path.data() + Start, Path.size() - Start);
    FNameStart = static_cast<std::uint32_t>(Start);
    FNameSize = static_cast<std::uint32_t>(Path.size() - Start);
}

TListedPath::TListedPath(const TListedPath& Other)
    : FBlock(Other.FBlock), FNameStart(Other.FNameStart), FNameSize(Other.FNameSize) {
    if (FBlock)
        FBlock->Refs.fetch_add(1, std::memory_order_relaxed);
}

TListedPath& TListedPath::operator=(const TListedPath& Other) {
    TListedPath Kept(Other); // Other may be this path itself
    // Kept leaves with the old block and releases it; its offsets no longer matter.
    std::swap(FBlock, Kept.FBlock);
    FNameStart = Kept.FNameStart;
    FNameSize = Kept.FNameSize;
    return *this;
}

TListedPath::~TListedPath() {
    Release();
}

void TListedPath::Release() {
    // Only the holder that takes the count from 1 to 0 frees; the ordering puts the other holders'
    // uses of the block before that.
    if (FBlock && FBlock->Refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        // The block was built by placement new in raw memory, so it is destroyed and freed in two
        // steps.
        FBlock->~TBlock();
        ::operator delete(FBlock);
    }
    FBlock = nullptr;
}

std::vector<TListedPath> TListedPath::Run(const std::vector<const std::string*>& Paths,
                                          std::size_t First) {
    const std::string_view Head = *Paths[First];
    if (Head.empty()) // an empty path has no block
        return std::vector<TListedPath>(1);
    const std::string_view Prefix = Head.substr(0, NameStart(Head));
    std::size_t End = First, NameBytes = 0;
    for (; End < Paths.size(); ++End) {
        const std::string_view Path = *Paths[End];
        // Both tests are needed: "a/b/c.mp3" starts with the prefix "a/", but its name starts at
        // 4, not 2. The first path passes them, so a run is never empty.
        if (Path.empty() || NameStart(Path) != Prefix.size() || !Path.starts_with(Prefix))
            break;
        NameBytes += Path.size() - Prefix.size();
    }
    // Made before the block, so that a failed allocation here leaks nothing.
    std::vector<TListedPath> Made(End - First);
    TBlock* Block = NewBlock(Prefix, NameBytes);
    Block->Refs = static_cast<std::uint32_t>(Made.size());
    std::size_t At = Prefix.size();
    for (std::size_t I = First; I < End; ++I) {
        const std::string_view Name = std::string_view(*Paths[I]).substr(Prefix.size());
        std::memcpy(Block->Bytes() + At, Name.data(), Name.size());
        TListedPath& Path = Made[I - First];
        Path.FBlock = Block;
        // After a prefix of 6 bytes, names of 5 and 8 bytes start at 6 and 11.
        Path.FNameStart = static_cast<std::uint32_t>(At);
        Path.FNameSize = static_cast<std::uint32_t>(Name.size());
        At += Name.size();
    }
    return Made;
}

std::string TListedPath::Str() const {
    std::string Path;
    Path.reserve(FolderPrefix().size() + FNameSize);
    Path += FolderPrefix();
    Path += Name();
    return Path;
}

bool TListedPath::Equals(std::string_view Path) const {
    const std::string_view Prefix = FolderPrefix();
    // The sizes are compared first, and no joined string is built.
    return Path.size() == Prefix.size() + FNameSize && Path.starts_with(Prefix) &&
           Path.substr(Prefix.size()) == Name();
}
