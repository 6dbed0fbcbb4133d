#pragma once
// The folder path that every bookmark keeps: the names of its folders
// joined by TAB, outermost first. Each bookmark holds its own copy, and so
// does its grid row, so a path is kept to a bounded size: a deep tree of
// long folder names must cost memory in proportion to its file, not to the
// square of its depth. A path longer than kMaxFolderPathBytes keeps its
// outer folders up to that size, then the segment "…" and the innermost
// folder (itself cut to that size). No column shows more than that anyway.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::size_t kMaxFolderPathBytes = 4096;
// The segment that stands for the folders a long path leaves out.
inline constexpr std::string_view kLeftOutFolders = "\xE2\x80\xA6";

// One folder's path, made from its parent's.
struct TFolderPath {
    // The path as bookmarks keep it.
    std::string text;
    // The outer folders kept whole: all of `text` while nothing was left out.
    std::size_t keptBytes = 0;
    bool leftOut = false;
};

// The path of a folder named `name` inside `parent` (an empty parent for a
// top folder). TAB and line breaks in the name become blanks: TAB joins
// the segments.
TFolderPath ChildFolderPath(const TFolderPath& parent, std::string_view name);

// The path of a folder named `name` whose outer folders are left out below
// `kept`, the outer part kept whole (empty for none): what ChildFolderPath
// gives for every folder below the first one that did not fit, made without
// the paths of the folders between.
TFolderPath LeftOutFolderPath(std::string_view kept, std::string_view name);

// The path while a reader walks a tree of folders: Enter a folder, Leave
// it. Below the point where folders are left out it keeps only the names.
class TFolderPathWalk {
public:
    void Enter(std::string_view name);
    // Leaving with no folder open does nothing.
    void Leave();
    const std::string& Text() const;

private:
    // The paths of the open folders that are kept whole, outermost first.
    std::vector<TFolderPath> whole_;
    // The names of the open folders below them.
    std::vector<std::string> deeper_;
    // The path of the innermost of those, made again when stale.
    mutable TFolderPath innermost_;
    mutable bool innermostStale_ = false;
    std::string empty_;
};
