#pragma once

// The media model: the ID3v1 record and its file access, the media entry and
// the media list. Plain C++ and POSIX; no user interface.

#include "CorvaneError.h"
#include "FolderSearch.h"
#include "ID3v1Tag.h"
#include "MediaInfo.h"
#include "MediaInfoList.h"
#include "NamePatterns.h"
#include "PathRules.h"
#include "TagFile.h"
#include "journal/BatchJournal.h"
