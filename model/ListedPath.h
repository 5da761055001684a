#pragma once

// A listed file's path, kept small: a list holds hundreds of thousands of
// them, most in a few thousand folders. The paths of a run of files in one
// folder share one block that holds the folder's part once and their names
// side by side; an entry keeps where its name lies in it.

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TListedPath {
public:
    TListedPath() = default;
    // A block of its own for Path.
    explicit TListedPath(std::string_view Path);
    TListedPath(const TListedPath& Other);
    TListedPath& operator=(const TListedPath& Other);
    // A move takes the block over without touching its count.
    TListedPath(TListedPath&& Other) noexcept
        : FBlock(std::exchange(Other.FBlock, nullptr)), FNameStart(Other.FNameStart),
          FNameSize(Other.FNameSize) {}
    TListedPath& operator=(TListedPath&& Other) noexcept {
        std::swap(FBlock, Other.FBlock);
        FNameStart = Other.FNameStart;
        FNameSize = Other.FNameSize;
        return *this;
    }
    ~TListedPath();

    // The paths of the run of Paths from First on that lie in one folder
    // (at least Paths[First]'s), in their order, sharing one block. A long
    // list is made run by run, between the reads of its files.
    static std::vector<TListedPath> Run(const std::vector<const std::string*>& Paths,
                                        std::size_t First);

    // The path as it was given, byte for byte.
    std::string Str() const;
    // Up to and including the last separator; empty when there is none.
    std::string_view FolderPrefix() const {
        return FBlock ? std::string_view(FBlock->Bytes(), FBlock->PrefixSize) : std::string_view();
    }
    // The characters after the last separator. Both views stay valid while
    // this path (or a copy of it) lives.
    std::string_view Name() const {
        return FBlock ? std::string_view(FBlock->Bytes() + FNameStart, FNameSize)
                      : std::string_view();
    }
    bool Empty() const { return FBlock == nullptr; }
    bool Equals(std::string_view Path) const;

private:
    // The folder's part, then the names, follow the header in one
    // allocation.
    struct TBlock {
        std::atomic<std::uint32_t> Refs;
        std::uint32_t PrefixSize;

        char* Bytes() { return reinterpret_cast<char*>(this + 1); }
    };
    static TBlock* NewBlock(std::string_view Prefix, std::size_t NameBytes);
    void Release();

    TBlock* FBlock = nullptr;
    std::uint32_t FNameStart = 0;
    std::uint32_t FNameSize = 0;
};
