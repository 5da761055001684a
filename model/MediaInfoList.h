#pragma once

// The media list: entries in the order the user gathered them, limited to the
// file types the system handles.

#include "MediaInfo.h"
#include "ObjectList.h"

#include <memory>
#include <string>
#include <vector>

class TMediaInfoList : public TObjectList<TMediaInfo> {
public:
    // ".mp3" or ".wma" in any letter case; only the text is looked at.
    static bool IsSupportedFile(const std::string& FileName);

    // Appends Item when its type is supported; otherwise Item is released and
    // the list is unchanged.
    void AddMedia(std::unique_ptr<TMediaInfo> Item);
    // A loaded entry for every supported path, in order; others are skipped
    // without a word, and a path already listed is listed again.
    void AddFiles(const std::vector<std::string>& Files);

    void RefreshAll();
    // An index outside the list is ignored.
    void RefreshItem(std::int32_t Index);
};
