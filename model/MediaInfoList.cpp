#include "MediaInfoList.h"

#include "codepage/CodePageDetection.h"
#include "codepage/Utf8Text.h"
#include "door/TagReads.h"
#include "names/PathRules.h"

#include <ctime>
#include <optional>

bool TMediaInfoList::IsSupportedFile(const std::string& FileName) {
    return HasExtension(FileName, ".mp3") || HasExtension(FileName, ".wma");
}

void TMediaInfoList::AddMedia(std::unique_ptr<TMediaInfo> Item) {
    if (Item && IsSupportedFile(Item->FileName())) {
        // Read who knows when: the list no longer knows since when all its
        // entries were read.
        FReadSince.reset();
        Add(std::move(Item));
    }
}

namespace {

// A pass over a million paths before any is read takes a while: the
// window breathes meanwhile, told that none is read yet.
void BreatheNowAndThen(const TMediaInfoList::TProgress& Progress, std::size_t I,
                       std::size_t Count) {
    if (Progress && I % 4096 == 4095)
        Progress(0, static_cast<std::int32_t>(Count));
}

// Loads Count entries in order, reading the tags of those that have one
// (not ".wma" files, which are never read) many at a time. PathOf(I) is
// entry I's path; Load(I, Path, Tag) loads it. Each folder is watched
// before its files are looked at, so that no change of their rights after
// the look goes unseen.
void LoadInOrder(std::size_t Count, const std::function<const std::string&(std::size_t)>& PathOf,
                 const std::function<void(std::size_t, const TTagRead&)>& Load,
                 const TMediaInfoList::TProgress& Progress, TRightsWatch& Watch,
                 const TReadAgain* Again = nullptr) {
    std::vector<std::size_t> Reads;
    Reads.reserve(Count);
    Watch.BeginLoad();
    std::string_view LastFolder;
    for (std::size_t I = 0; I < Count; ++I) {
        const std::string& Path = PathOf(I);
        if (TMediaInfo::ReadsTagAt(Path)) {
            Reads.push_back(I);
            // Files of a folder come together: one watch for their run.
            const auto Sep = LastPathSeparator(Path);
            const std::string_view Folder =
                std::string_view(Path).substr(0, Sep == std::string::npos ? 0 : Sep + 1);
            if (Reads.size() == 1 || Folder != LastFolder)
                Watch.Watch(FolderPart(Path));
            LastFolder = Folder;
        }
        BreatheNowAndThen(Progress, I, Count);
    }
    std::size_t Next = 0; // the first entry not loaded yet
    const TTagRead Unread;
    // The reads go by their own count, the earlier reads by the entry's.
    std::optional<TReadAgain> ByRead;
    if (Again) {
        ByRead.emplace();
        ByRead->Since = Again->Since;
        ByRead->Earlier = [&](std::size_t R, TEarlierRead& Read) {
            return Again->Earlier(Reads[R], Read);
        };
    }
    ReadID3v1Tags(
        Reads.size(), [&](std::size_t R) -> const std::string& { return PathOf(Reads[R]); },
        [&](std::size_t R, const TTagRead& Read) {
            for (; Next < Reads[R]; ++Next)
                Load(Next, Unread);
            Load(Next++, Read);
        },
        ByRead ? &*ByRead : nullptr);
    for (; Next < Count; ++Next)
        Load(Next, Unread);
}

TMediaInfoList::TReadTime Now() {
    TMediaInfoList::TReadTime Time;
    ::clock_gettime(CLOCK_REALTIME, &Time.Wall);
    ::clock_gettime(CLOCK_MONOTONIC, &Time.Steady);
    return Time;
}

double SecondsFrom(const timespec& From, const timespec& To) {
    return static_cast<double>(To.tv_sec - From.tv_sec) +
           static_cast<double>(To.tv_nsec - From.tv_nsec) / 1e9;
}

// Whether the wall clock, by which file systems time each change, has not
// been set back since When: else a change after it may seem older.
bool ClockKeptOn(const TMediaInfoList::TReadTime& When, const TMediaInfoList::TReadTime& Now) {
    return SecondsFrom(When.Wall, Now.Wall) > SecondsFrom(When.Steady, Now.Steady) - 1;
}

} // namespace

void TMediaInfoList::AddFiles(const std::vector<std::string>& Files, const TProgress& Progress) {
    if (Count() == 0)
        FReadSince = Now();
    std::vector<const std::string*> Supported;
    Supported.reserve(Files.size());
    for (std::size_t I = 0; I < Files.size(); ++I) {
        if (IsSupportedFile(Files[I]))
            Supported.push_back(&Files[I]);
        BreatheNowAndThen(Progress, I, Files.size());
    }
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
        },
        Progress, FRightsWatch);
}

void TMediaInfoList::RefreshAll(const TProgress& Progress) {
    // Every entry is looked at anew, its folder watched anew before: the
    // watch replaces the list's only once every entry was looked at, as a
    // refresh stopped midway leaves some entries as they were.
    TRightsWatch Fresh;
    const TReadTime Started = Now();
    // A file unchanged since before the list's reads holds what they found
    // (a folder added is read twice, the second time right after the first).
    std::optional<TReadAgain> Again;
    if (FReadSince && ClockKeptOn(*FReadSince, Started)) {
        Again.emplace();
        Again->Since = FReadSince->Wall;
        Again->Earlier = [this](std::size_t I, TEarlierRead& Read) {
            const TMediaInfo& Entry = *GetItem(static_cast<std::int32_t>(I));
            Read.Identity = Entry.Identity();
            Read.End = Entry.End();
            return Entry.ReadError() == 0 && Read.Identity.IsRegular();
        };
    }
    const std::int32_t N = Count();
    // The reads in flight need the paths whole while they last.
    std::vector<std::string> Paths;
    Paths.reserve(static_cast<std::size_t>(N));
    for (std::int32_t I = 0; I < N; ++I) {
        Paths.push_back(GetItem(I)->FileName());
        BreatheNowAndThen(Progress, static_cast<std::size_t>(I), static_cast<std::size_t>(N));
    }
    LoadInOrder(
        Paths.size(), [&Paths](std::size_t I) -> const std::string& { return Paths[I]; },
        [&](std::size_t I, const TTagRead& Read) {
            TMediaInfo* Item = GetItem(static_cast<std::int32_t>(I));
            Item->LoadWithTag(Item->Path(), Read);
            if (Progress)
                Progress(static_cast<std::int32_t>(I) + 1, N);
        },
        Progress, Fresh, Again ? &*Again : nullptr);
    // Only a refresh that went through makes every entry as new as it.
    FRightsWatch.Swap(Fresh);
    FReadSince = Started;
}

void TMediaInfoList::Clear() {
    TObjectList::Clear();
    FRightsWatch.Clear();
    FReadSince.reset();
}

void TMediaInfoList::Swap(TMediaInfoList& Other) {
    TObjectList::Swap(Other);
    FRightsWatch.Swap(Other.FRightsWatch);
    std::swap(FReadSince, Other.FReadSince);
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
        const TMediaInfo& Entry = *GetItem(I);
        // Most tags are plain ASCII: a million of them are passed over
        // without making each trimmed record (a field without a byte beyond
        // ASCII says nothing of a code page, trimmed or not).
        const TID3v1Tag& End = Entry.End();
        const auto Plain = [](const auto& Field) {
            return IsAscii(std::string_view(Field, sizeof Field));
        };
        if (!IsID3v1Tag(End) ||
            (Plain(End.Title) && Plain(End.Artist) && Plain(End.Album) && Plain(End.Comment)))
            continue;
        const TID3v1Tag Tag = Entry.Tag();
        for (const std::string_view Field : {TagFieldView(Tag.Title), TagFieldView(Tag.Artist),
                                             TagFieldView(Tag.Album), TagFieldView(Tag.Comment)})
            Detector.Add(Field);
    }
    FDetected = Detector.Result();
    FTooLittle = FDetected && Detector.TooLittleToTell();
}
