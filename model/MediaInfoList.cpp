#include "MediaInfoList.h"

#include "codepage/CodePageDetection.h"
#include "door/TagReads.h"
#include "names/PathRules.h"

bool TMediaInfoList::IsSupportedFile(const std::string& FileName) {
    return HasExtension(FileName, ".mp3") || HasExtension(FileName, ".wma");
}

void TMediaInfoList::AddMedia(std::unique_ptr<TMediaInfo> Item) {
    if (Item && IsSupportedFile(Item->FileName()))
        Add(std::move(Item));
}

namespace {

// Loads Count entries in order, reading the tags of those that have one
// (not ".wma" files, which are never read) many at a time. PathOf(I) is
// entry I's path; Load(I, Path, Tag) loads it.
void LoadInOrder(std::size_t Count, const std::function<const std::string&(std::size_t)>& PathOf,
                 const std::function<void(std::size_t, const TTagRead&)>& Load) {
    std::vector<std::size_t> Reads;
    for (std::size_t I = 0; I < Count; ++I)
        if (TMediaInfo::ReadsTagAt(PathOf(I)))
            Reads.push_back(I);
    std::size_t Next = 0; // the first entry not loaded yet
    const TTagRead Unread;
    ReadID3v1Tags(
        Reads.size(), [&](std::size_t R) -> const std::string& { return PathOf(Reads[R]); },
        [&](std::size_t R, const TTagRead& Read) {
            for (; Next < Reads[R]; ++Next)
                Load(Next, Unread);
            Load(Next++, Read);
        });
    for (; Next < Count; ++Next)
        Load(Next, Unread);
}

} // namespace

void TMediaInfoList::AddFiles(const std::vector<std::string>& Files, const TProgress& Progress) {
    std::vector<const std::string*> Supported;
    for (const std::string& File : Files)
        if (IsSupportedFile(File))
            Supported.push_back(&File);
    const auto Total = static_cast<std::int32_t>(Supported.size());
    // The paths of one folder's run of files share a block.
    std::vector<TListedPath> Run;
    std::size_t RunStart = 0;
    LoadInOrder(
        Supported.size(), [&](std::size_t I) -> const std::string& { return *Supported[I]; },
        [&](std::size_t I, const TTagRead& Read) {
            if (I - RunStart >= Run.size()) {
                Run = TListedPath::Run(Supported, I);
                RunStart = I;
            }
            auto Item = std::make_unique<TMediaInfo>();
            Item->LoadWithTag(Run[I - RunStart], Read);
            Add(std::move(Item));
            if (Progress)
                Progress(static_cast<std::int32_t>(I) + 1, Total);
        });
}

void TMediaInfoList::RefreshAll(const TProgress& Progress) {
    const std::int32_t N = Count();
    // The reads in flight need the paths whole while they last.
    std::vector<std::string> Paths;
    Paths.reserve(static_cast<std::size_t>(N));
    for (std::int32_t I = 0; I < N; ++I) {
        Paths.push_back(GetItem(I)->FileName());
        // A million paths take a while to make: the window breathes
        // meanwhile, none of them read yet.
        if (Progress && I % 4096 == 4095)
            Progress(0, N);
    }
    LoadInOrder(
        Paths.size(), [&Paths](std::size_t I) -> const std::string& { return Paths[I]; },
        [&](std::size_t I, const TTagRead& Read) {
            TMediaInfo* Item = GetItem(static_cast<std::int32_t>(I));
            Item->LoadWithTag(Item->Path(), Read);
            if (Progress)
                Progress(static_cast<std::int32_t>(I) + 1, N);
        });
}

void TMediaInfoList::RefreshItem(std::int32_t Index) {
    if (TMediaInfo* Item = GetItem(Index))
        Item->Refresh();
}

TTagCodec TMediaInfoList::Codec() const {
    return FChosen ? TTagCodec::Chosen(*FChosen) : TTagCodec::Automatic(FDetected);
}

void TMediaInfoList::ChooseCodePage(std::optional<TCodePage> Page) {
    FChosen = Page;
}

void TMediaInfoList::DetectCodePage() {
    TCodePageDetector Detector;
    for (std::int32_t I = 0; I < Count(); ++I) {
        const TID3v1Tag& Tag = GetItem(I)->Tag();
        if (!IsID3v1Tag(Tag))
            continue;
        for (const std::string_view Field : {TagFieldView(Tag.Title), TagFieldView(Tag.Artist),
                                             TagFieldView(Tag.Album), TagFieldView(Tag.Comment)})
            Detector.Add(Field);
    }
    FDetected = Detector.Result();
    FTooLittle = FDetected && Detector.TooLittleToTell();
}
