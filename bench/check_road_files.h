#pragma once
// The files of the check road benches: 1000 URLs of the page corpus
// (bench/corpus.h), its other files and generated ones, each with the body
// and content type the test server answers with.

#include <string>
#include <vector>

// One file of the road: what the server answers for its target.
struct TRoadFile {
    std::string Target;  // "/library/os.html"
    std::string ContentType;
    std::string Body;
    bool Html = false;
};

inline constexpr int kRoadUrls = 1000;

// The content type the server sends for a path, by its extension.
std::string RoadContentType(const std::string& path);

// The files of the corpus folder that are not HTML pages (sources, style
// sheets, scripts, images), each target "/" and its path in the folder,
// sorted by target; none for a generated corpus. Read on every call.
std::vector<TRoadFile> CorpusOtherFiles();

// The corpus's HTML pages (up to 600), then the corpus folder's other files
// and 60 generated ones (archives, style sheets, scripts, soft error pages)
// up to kRoadUrls in all, in a fixed shuffled order so that pages and other
// files take turns. Made on first use; the same files on every call.
const std::vector<TRoadFile>& RoadFiles();
