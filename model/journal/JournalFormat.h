#pragma once

// The bytes of the journal: records with their length and a CRC-32, fields
// in little-endian order, strings with their length. Nothing here touches
// the disk.

#include "journal/JournalFile.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace JournalFormat {

// The file's first bytes: a magic line and the format's version.
std::string Start();
inline constexpr std::size_t StartSize = 20;

void AppendBatch(std::string& Out, const TJournalBatch& Batch);
void AppendEntry(std::string& Out, const TJournalEntry& Entry);
void AppendEnd(std::string& Out, std::uint32_t Changed);
// After the end: an undo of the batch began.
void AppendUndoBegun(std::string& Out);
// Entry Index (in the order written) is withdrawn: entered ahead, it was
// entered anew before its change was made.
void AppendWithdrawal(std::string& Out, std::uint32_t Index);

// Reads the journal's bytes into Load (Status Read); an unreadable start
// or first record leaves Status None and says why in Load.Why.
void Parse(std::string_view Bytes, TJournalLoad& Load);

std::uint32_t Crc32(std::string_view Bytes);

} // namespace JournalFormat
