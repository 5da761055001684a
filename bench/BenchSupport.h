#pragma once

// A corpus of real MP3-like files on disk and the measuring helpers that the
// benchmarks share. Every figure is a ratio against a bare loop of system
// calls measured in the same run, so machines of different speed agree.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct TCorpus {
    std::string Root;
    std::vector<std::string> Files; // in the order made
};

// Count files in nested folders (Folders folders, two levels deep): one in
// four untagged, one in four with an incomplete tag, the rest complete; file
// names of the form Artist-Title.mp3 and paths of about 60 bytes.
TCorpus MakeCorpus(const std::string& Root, int Count, int Folders);
void RemoveCorpus(const TCorpus& Corpus);

double Seconds(const std::function<void()>& Work);

double Median(std::vector<double> Values);

// Runs Subject and Baseline alternately Rounds times and returns the median
// of the per-round ratios Subject / Baseline. Ready, when given, runs
// untimed before each Subject (a list read anew, as a user has it).
double MedianRatio(const std::function<void()>& Subject, const std::function<void()>& Baseline,
                   int Rounds, double* SubjectSeconds = nullptr, double* BaselineSeconds = nullptr,
                   const std::function<void()>& Ready = {});

// Writes Bytes as the whole of the file Path; ends the benchmark when it
// cannot.
void WriteWholeFile(const std::string& Path, const std::string& Bytes);

// The bare work of one tag read: open, size query, 128-byte read, close.
void BareRead(const std::string& Path);

std::int64_t ResidentBytes();

// Creates a temporary folder for a corpus below $BENCH_DIR or /tmp.
std::string BenchRoot(const char* Name);

int ArgCount(int Argc, char** Argv, int Default);
