#include "MediaInfoList.h"

#include "PathRules.h"

bool TMediaInfoList::IsSupportedFile(const std::string& FileName) {
    return HasExtension(FileName, ".mp3") || HasExtension(FileName, ".wma");
}

void TMediaInfoList::AddMedia(std::unique_ptr<TMediaInfo> Item) {
    if (Item && IsSupportedFile(Item->FileName()))
        Add(std::move(Item));
}

void TMediaInfoList::AddFiles(const std::vector<std::string>& Files) {
    for (const std::string& File : Files) {
        if (!IsSupportedFile(File))
            continue;
        auto Item = std::make_unique<TMediaInfo>();
        Item->SetFileName(File);
        AddMedia(std::move(Item));
    }
}

void TMediaInfoList::RefreshAll() {
    const std::int32_t N = Count();
    for (std::int32_t I = 0; I < N; ++I)
        GetItem(I)->Refresh();
}

void TMediaInfoList::RefreshItem(std::int32_t Index) {
    if (TMediaInfo* Item = GetItem(Index))
        Item->Refresh();
}
