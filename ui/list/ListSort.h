#pragma once

// The order a header click puts the media list in. Text sorts by the
// locale's collation, digits inside it by their value; a year or a track
// as a number; equal values keep the order they had; empty values come
// last in both directions.

#include "list/ListColumns.h"

#include <Qt>

#include <cstdint>
#include <vector>

class TMediaInfoList;

// Element i is the index of the entry that row i shows once sorted.
std::vector<std::int32_t> SortedOrder(const TMediaInfoList& List, TListColumn Column,
                                      Qt::SortOrder Direction);
