/*
 * Changes only the owner's write bit, so 0644 becomes 0444 when read-only; an unchanged mode skips
 * the chmod call.
 */
#include "foundation/file_attributes.h"

#include <sys/stat.h>

void SetFileReadOnly(const std::string& name, bool readOnly) {
    struct stat st {};
    if (name.empty() || ::stat(name.c_str(), &st) != 0) return;
    const mode_t mode = st.st_mode & 07777;
    const mode_t wanted = readOnly ? (mode & ~static_cast<mode_t>(S_IWUSR)) : (mode | S_IWUSR);
    if (wanted != mode) ::chmod(name.c_str(), wanted);
}
