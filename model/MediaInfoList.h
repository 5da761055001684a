#pragma once

// The media list: entries in the order the user gathered them, limited to the
// file types the system handles.

#include "MediaInfo.h"
#include "ObjectList.h"
#include "codepage/TagCodec.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TMediaInfoList : public TObjectList<TMediaInfo> {
public:
    // ".mp3" or ".wma" in any letter case; only the text is looked at.
    static bool IsSupportedFile(const std::string& FileName);

    // Appends Item when its type is supported; otherwise Item is released and
    // the list is unchanged.
    void AddMedia(std::unique_ptr<TMediaInfo> Item);
    // Called with the number of entries done so far and of all, now and then
    // during a long load, so that a window can show that it works.
    using TProgress = std::function<void(std::int32_t Done, std::int32_t Total)>;

    // A loaded entry for every supported path, in order; others are skipped
    // without a word, and a path already listed is listed again. The files
    // are read many at a time (see TagReads.h).
    void AddFiles(const std::vector<std::string>& Files, const TProgress& Progress = {});

    void RefreshAll(const TProgress& Progress = {});
    // An index outside the list is ignored.
    void RefreshItem(std::int32_t Index);

    // How the text of the listed tags is read and written: in the code page
    // chosen (nothing: "Automatic"), or in the one detected.
    TTagCodec Codec() const;
    void ChooseCodePage(std::optional<TCodePage> Page);
    std::optional<TCodePage> ChosenCodePage() const { return FChosen; }
    // Works out the code page of the listed tags anew (those that pass the
    // header test: an untagged file's last bytes are audio). Called when
    // the list has changed; nothing when no tag says anything.
    void DetectCodePage();
    std::optional<TCodePage> DetectedCodePage() const { return FDetected; }

private:
    std::optional<TCodePage> FChosen, FDetected;
};
