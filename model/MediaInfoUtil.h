#pragma once

// The media model's own types, as the rest of the system knows them: the
// error, the ID3v1 record and its reading and writing at a file's end, the
// media entry and the media list. Plain C++ and POSIX; no user interface.
// The model's other rooms are included by their folder: door/, the one way
// to the file system; tags/, names/, plans/ and search/, what a batch is
// made of; journal/, codepage/ and id3v2/.

#include "CorvaneError.h"
#include "ID3v1Tag.h"
#include "MediaInfo.h"
#include "MediaInfoList.h"
#include "tags/TagFile.h"
