#pragma once

// The order a header click puts the media list in. Text sorts by the
// locale's collation, digits inside it by their value; a year or a track
// as a number; equal values keep the order they had; empty values come
// last in both directions.

#include "list/ListColumns.h"

#include <Qt>

#include <cstdint>
#include <vector>

#include <QString>

#include <functional>

// The order of Rows rows whose cells in Column show TextOf(row): element i
// is the row that comes i-th once sorted. Breathe, when given, is called
// often while the keys are made and put in order: a million rows take
// seconds.
std::vector<std::int32_t> SortedOrder(std::int32_t Rows, TListColumn Column,
                                      const std::function<QString(std::int32_t)>& TextOf,
                                      Qt::SortOrder Direction,
                                      const std::function<void()>& Breathe = {});
