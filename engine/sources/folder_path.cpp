#include "engine/sources/folder_path.h"

namespace {

// The name as a segment: no TAB or line break, at most the cap, cut
// between UTF-8 characters.
std::string Segment(std::string_view name) {
    if (name.size() > kMaxFolderPathBytes) {
        std::size_t end = kMaxFolderPathBytes;
        while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
        name = name.substr(0, end);
    }
    std::string segment(name);
    for (char& c : segment)
        if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    return segment;
}

// The path of a folder whose outer folders beyond `kept` are left out.
TFolderPath LeftOutPath(std::string_view kept, const std::string& segment) {
    TFolderPath path;
    path.keptBytes = kept.size();
    path.leftOut = true;
    // Made at its size: a deep tree makes one such path per folder.
    path.text.reserve(kept.size() + kLeftOutFolders.size() + segment.size() + 2);
    path.text = kept;
    if (!path.text.empty()) path.text += '\t';
    path.text += kLeftOutFolders;
    path.text += '\t';
    path.text += segment;
    return path;
}

}  // namespace

TFolderPath ChildFolderPath(const TFolderPath& parent, std::string_view name) {
    const std::string segment = Segment(name);
    const std::size_t size = parent.text.size() + (parent.text.empty() ? 0 : 1) + segment.size();
    if (!parent.leftOut && size <= kMaxFolderPathBytes) {
        TFolderPath child;
        child.text.reserve(size);
        child.text = parent.text;
        if (!child.text.empty()) child.text += '\t';
        child.text += segment;
        child.keptBytes = child.text.size();
        return child;
    }
    // The outer folders kept whole, then the mark of those left out.
    return LeftOutPath(std::string_view(parent.text).substr(0, parent.keptBytes), segment);
}

TFolderPath LeftOutFolderPath(std::string_view kept, std::string_view name) { return LeftOutPath(kept, Segment(name)); }

void TFolderPathWalk::Enter(std::string_view name) {
    if (!deeper_.empty()) {
        deeper_.emplace_back(name);
        innermostStale_ = true;
        return;
    }
    TFolderPath child = ChildFolderPath(whole_.empty() ? TFolderPath() : whole_.back(), name);
    if (!child.leftOut) {
        whole_.push_back(std::move(child));
        return;
    }
    deeper_.emplace_back(name);
    innermost_ = std::move(child);
    innermostStale_ = false;
}

void TFolderPathWalk::Leave() {
    if (deeper_.empty()) {
        if (!whole_.empty()) whole_.pop_back();
        return;
    }
    deeper_.pop_back();
    innermostStale_ = !deeper_.empty();
}

const std::string& TFolderPathWalk::Text() const {
    if (deeper_.empty()) return whole_.empty() ? empty_ : whole_.back().text;
    // Made when asked for: a deep chain of folders without bookmarks of
    // their own makes no path.
    if (innermostStale_) {
        // Every folder below the whole ones shows the same outer part.
        innermost_ = LeftOutFolderPath(whole_.empty() ? std::string_view() : std::string_view(whole_.back().text),
                                       deeper_.back());
        innermostStale_ = false;
    }
    return innermost_.text;
}
