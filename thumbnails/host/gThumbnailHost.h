#pragma once
// The thumbnail host: what the desktop's thumbnail service runs for a painting file. It loads the
// provider library (or, with --extractor, the extractor), makes the object through the library's
// class factory, asks it for the thumbnail and writes that as PNG:
//   tintora-thumbnailer [-s size] [--extractor] input output.png
//   tintora-thumbnailer --register [--extractor]    (and --unregister)
// Registering also installs the painting file type for the user and refreshes the user's MIME
// database; unregistering the last library removes it. A failure writes no output, one line to the
// message and ends with a non-zero code; a done run may leave a notice there (a database that could
// not be refreshed).
#include <cstdint>
#include <string>
#include <vector>

// Exit codes.
enum eThumbnailHostExit : int32_t {
    kHostDone = 0,
    kHostFailed = 1,      // no thumbnail: no painting, a refused preview, an output that cannot be written
    kHostBadArguments = 2,
    kHostNoLibrary = 3,   // the library cannot be loaded or lacks its entry points
};

// Default and largest thumbnail sizes.
inline constexpr int32_t kHostDefaultSize = 128;
inline constexpr int32_t kHostMaxSize = 4096;
// The hard limits every run holds itself to from its start (platform::HoldProcessToLimits): the
// desktop runs the host unasked on any file that claims to be a painting, and no file may make that
// cost more than the largest sound thumbnail needs, with a clear margin. A thumbnail from the stored
// preview needs little (under 30 MB mapped, a tenth of a second); the most is a full painting of
// CPNGReader::kFullPixelBudget pixels whose PNG is all noise, fitted into kHostMaxSize: about 550 MB
// mapped and 12 s of processor time (8 s of it its own, 4 s the system's) on a busy machine.
inline constexpr int64_t kHostAddressSpaceBytes = int64_t(1536) << 20;
inline constexpr int32_t kHostCpuSeconds = 40;
inline constexpr int32_t kHostDeadlineSeconds = 60;

// The libraries, beside the host.
inline constexpr const char* kProviderLibrary = "TZ3Thumb64.so";
inline constexpr const char* kExtractorLibrary = "TZThumb.so";

// Runs the host with args (without the program name), loading libraries from libraryFolder (an
// absolute path ending in '/'; any other is refused with kHostNoLibrary); *message receives the
// message of a failure or the notice of a done run.
int32_t gRunThumbnailHost(const std::vector<std::string>& args, const std::string& libraryFolder, std::string* message);
