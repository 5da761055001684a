#pragma once

// "ID3Tag from ID3v2" worked out before it runs: for every entry, the whole
// ID3v1 record its ID3v2 tag gives, and whether the file already holds it,
// cannot hold its text, has no ID3v2 tag, or cannot be written. The run is
// ApplyTagPlan's, with Autoset's choice of writing over or appending, its
// check of identity, its undo record and its journal.

#include "id3v2/ID3v2Reader.h"
#include "names/NamePatterns.h"
#include "plans/TagPlan.h"

#include <functional>
#include <string>

// The record Text gives: title, artist and album as Codec stores text, cut
// after the last whole character that fits; the year; the comment, and the
// track as ID3v1.1 keeps it (comment byte 28 zero, byte 29 the track) when
// there is one; the genre; the header "TAG". Unstorable (when given) gets
// the characters a chosen code page cannot hold (or, ReadsBack, the field
// and what it would read back as). Shortened and AsUtf8 (when given) get
// the fields (TTagFieldBit) cut to fit and stored as UTF-8.
TFill RecordFromID3v2(const TID3v2Text& Text, const TTagCodec& Codec, TID3v1Tag& Record,
                      std::string* Unstorable = nullptr, std::uint8_t* Shortened = nullptr,
                      std::uint8_t* AsUtf8 = nullptr);

// Entry's step, from its file's ID3v2 tag as it is now (read here), as far
// as it is known without asking the disk whether the file may be written.
TTagStep TagStepFromV2(const TMediaInfo& Entry, const TTagCodec& Codec);

// Reads each file's ID3v2 tag (GoOn is asked after each, to let a window
// breathe: a tag may hold a picture of hundreds of kilobytes; when it
// returns false the plan ends there).
TTagPlan PlanTagsFromV2(const TMediaInfoList& List, TDiskCheck Check = TDiskCheck::Ask,
                        TPlanReach Reach = TPlanReach::ToTheStop, const TGoOn& GoOn = {},
                        TDiskFacts* Facts = nullptr);
