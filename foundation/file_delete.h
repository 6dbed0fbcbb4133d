#pragma once
// Creating folders, deleting and copying files, and clean-up of folders and
// old files, all under MyToolLock. Nothing here throws.

#include <string>
#include <string_view>

// True when the folder and all missing parents exist afterwards. New
// folders inside a private one are private too (CreateFolders).
bool ForceDirs(const std::string& path);
// True when the entry (not a folder; a symbolic link itself, not its target)
// existed and was deleted.
bool MyDeleteFile(const std::string& name);
// Deletes the file when more whole days than given lie between its
// modification time and now; True only when it was deleted.
bool DeleteFileIfOlderThan(const std::string& name, int days);
// Lists the folder (ListFiles, name order) and deletes the old files until
// the first one that is not deleted; True when all listed files went.
bool DeleteFilesOlderThan(const std::string& folder, std::string_view mask, int days);

// Batches of up to 11 delete attempts 250 ms apart. Without ask, True when
// the file is gone afterwards. With ask, while the file still exists, the
// answer hook is asked (system-modal Yes/No) whether to try another batch;
// the result is that of the last delete attempt, so a name that was already
// missing gives False.
bool DeleteFileWithRetry(const std::string& name, bool ask);
// False when the source is missing or is the target's own file (same path,
// a link or a hard link: nothing is touched); an existing target is deleted
// first (on the main thread asking the user, elsewhere silently); then the copy.
bool CopyFileTo(const std::string& source, const std::string& target);

// Deletes every entry of the folder (symbolic links as entries, never
// followed; subfolders recursively) and, with removeFolder, the folder itself
// when its path is absolute. True when the folder does not exist or all went.
// Refuses "/", the home folder and its parents (False, nothing deleted).
bool DeleteFolderContents(const std::string& folder, bool removeFolder);
