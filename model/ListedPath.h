#pragma once

// A listed file's path, kept small: a list holds hundreds of thousands of
// them, most in a few thousand folders. The paths of a run of files in one
// folder share one block that holds the folder's part once and their names
// side by side; an entry keeps where its name lies in it.

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TListedPath {
public:
    TListedPath() = default;
    // A block of its own for Path.
    explicit TListedPath(std::string_view Path);
    TListedPath(const TListedPath& Other);
    TListedPath& operator=(const TListedPath& Other);
    ~TListedPath();

    // The paths Paths names, in their order; consecutive paths in one
    // folder share a block.
    static std::vector<TListedPath> Many(const std::vector<const std::string*>& Paths);

    // The path as it was given, byte for byte.
    std::string Str() const;
    // Up to and including the last separator; empty when there is none.
    std::string_view FolderPrefix() const;
    // The characters after the last separator. Both views stay valid while
    // this path (or a copy of it) lives.
    std::string_view Name() const;
    bool Empty() const { return FBlock == nullptr; }
    bool Equals(std::string_view Path) const;

private:
    struct TBlock;
    static TBlock* NewBlock(std::string_view Prefix, std::size_t NameBytes);
    void Release();

    TBlock* FBlock = nullptr;
    std::uint32_t FNameStart = 0;
    std::uint32_t FNameSize = 0;
};
