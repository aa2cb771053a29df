// File-system services of the slice source: paths, change stamps, whole-file reads, folder listings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Folders the system asks the OS for by identity rather than by name.
enum class KnownFolder { Documents };

// Upper bound of a listing; a folder with more entries is cut off in listing order.
constexpr size_t kMaxListedFiles = 2000;

// The name alone when base is empty; base + name when base already ends in a separator (either slash);
// otherwise base, the platform's separator and name. The name is never inspected.
std::string joinPath(const std::string& base, const std::string& name);

// What a path names, as far as reading it goes.
enum class FileKind {
    Missing, // nothing there, or its attributes cannot be read
    Plain,   // a regular file: a read of it comes to an end
    Other,   // a folder, named pipe, socket or device: an open or a read of it could wait for ever
};

struct FileStatus {
    FileKind kind = FileKind::Missing;
    int64_t stamp = 0; // as fileStamp: 0 exactly when the kind is Missing
};

// One look at the path that opens nothing. A Windows device or pipe path is Other without being looked at.
FileStatus fileStatus(const std::string& path);

// Last-write time as 100-ns units since 1601 (FILETIME), never 0 for an existing path; 0 when the path is
// missing or its attributes cannot be read. File size plays no part.
int64_t fileStamp(const std::string& path);

// Reads the whole file into out (cleared first). False when it is no plain file, cannot be opened, fails to
// read or holds more than cap bytes. The kind is checked before the open and again on what was opened, and
// the open itself cannot wait on a named pipe or a device, so only a plain file's own reads can take long.
bool readWholeFile(const std::string& path, std::string& out, size_t cap);

// Names (no folder part) of the plain files whose names end with extension, compared without regard to ASCII
// letter case; an empty extension takes every plain file. Listing order, at most kMaxListedFiles names.
std::vector<std::string> listFiles(const std::string& folder, const std::string& extension);

// The OS's idea of the folder; when it has none, the environment variable's value joined with subFolder (when
// given). Empty when neither source answers.
std::string knownFolderPath(KnownFolder id, const char* variable, const char* subFolder);

// The user's Documents folder; may be empty.
std::string documentsFolder();

#ifdef _WIN32
// UTF-8 inside the system, UTF-16 only at the Windows calls; empty in, empty out.
std::wstring utf8ToWide(const std::string& text);
std::string wideToUtf8(const std::wstring& text);
#endif

} // namespace platform
