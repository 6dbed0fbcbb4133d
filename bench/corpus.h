#pragma once
// A corpus of real HTML pages for the benchmarks: the Python 3.11 manual as
// Debian's python3.11-doc installs it (about 530 link-rich pages, 50 MB).
// When that package is not installed, a generated corpus of about the same
// size and shape stands in (nested lists, tables, many links, inline
// scripts and styles, entities), so the benches still run; which one was
// taken is printed once to stderr and is kept in `Source`.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A small fixed-seed generator: generated bench data is the same bytes on
// every machine and every run.
class TBenchRandom {
public:
    explicit TBenchRandom(std::uint64_t seed) : state_(seed) {}
    std::uint32_t Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return static_cast<std::uint32_t>(state_ >> 16);
    }
    std::size_t Below(std::size_t n) { return Next() % n; }

private:
    std::uint64_t state_;
};

struct TBenchPage {
    std::string Path;   // relative to the corpus folder ("library/os.html")
    std::string Bytes;  // the page as stored
};

struct TBenchCorpus {
    std::string Source;             // the folder read, or "generated"
    std::vector<TBenchPage> Pages;  // sorted by path
    std::size_t TotalBytes = 0;
};

// The folder the real corpus is read from.
inline constexpr const char* kBenchCorpusFolder = "/usr/share/doc/python3.11/html";

// Every "*.html" file under the folder, sorted by path; no pages when the
// folder does not exist or holds none.
TBenchCorpus LoadBenchCorpus(const std::string& folder);

// About `totalBytes` of generated pages of about `pageBytes` each; the same
// bytes on every call.
TBenchCorpus GenerateBenchCorpus(std::size_t totalBytes, std::size_t pageBytes);

// The real corpus when present, else the generated one; loaded on first use.
const TBenchCorpus& BenchCorpus();
