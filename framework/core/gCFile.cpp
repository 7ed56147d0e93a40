#include "framework/core/gCFile.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "framework/core/gAnsiText.h"
#include "framework/core/gCBasePath.h"
#include "framework/core/gNativePath.h"
#include "framework/core/gReportError.h"
#include "framework/core/gResult.h"
#include "framework/platform/FileHandles.h"

namespace {

// Bytes of the read-ahead window; reads of at least this many go straight to their destination.
constexpr int32_t kAheadBytes = 65536;
// Bytes a line reader turns into units at a time.
constexpr int32_t kScanPiece = 4096;
// Piece size of the text writers, in bytes.
constexpr int32_t kWritePiece = 4096;

char16_t UnitAt(const uint8_t* bytes) { return char16_t(bytes[0] | (bytes[1] << 8)); }

// Readies line, a copy of text, for a writer: 5 when the copy failed; CR LF behind it when newline
// is set.
int32_t PrepareLine(const gCString& text, bool newline, gCString& line)
{
    if (line.Length() != text.Length()) return kResultNoMemory; // the copy failed
    if (newline && line.Append(u"\r\n")) return kResultNoMemory;
    return kResultSuccess;
}

// What a line reader made of a piece of its input: the units to append, the bytes it consumed (the
// ones the text owns, its terminator included) and whether the text has ended.
struct TextScan {
    int32_t kept = 0;
    int32_t consumed = 0;
    bool ended = false;
};

int32_t NoFinish(gCString&) { return kResultSuccess; }

} // namespace

// The loop the line readers share. scan(bytes, n, first, units) turns n unread bytes (a whole number
// of units; first for those at the start of the text) into units, which are appended to out, and
// consumes what the text owns. Once the text has ended, finish(*out) completes it. Data that ends
// without a terminator belongs to the text whole, and the position goes to the end.
template <int32_t UnitBytes, class Scan, class Finish>
int32_t gCFile::ScanText(gCString* out, Scan scan, Finish finish)
{
    if (!file_) return kResultInvalidFile;
    if (!out) return kResultBadParameter;
    if (int32_t rc = out->SetUnits(u"", 0)) return rc;
    char16_t units[kScanPiece / UnitBytes];
    for (bool first = true;; first = false) {
        const uint8_t* bytes = nullptr;
        int32_t count = 0;
        if (int32_t rc = Ahead(UnitBytes, &bytes, &count)) return rc;
        if (count < UnitBytes) {
            aheadAt_ += count; // a lone last byte of a UTF-16 file is passed over
            return first ? kResultReadWriteFailed : kResultSuccess;
        }
        const int32_t n = std::min(count - count % UnitBytes, kScanPiece);
        const TextScan scanned = scan(bytes, n, first, units);
        if (int32_t rc = out->AppendUnits(units, scanned.kept)) return rc;
        aheadAt_ += scanned.consumed;
        if (scanned.ended) return finish(*out);
    }
}

gCFile::gCFile(int32_t optionValue) : gCStream(kKindFile), option(optionValue) {}

gCFile::~gCFile() { (void)Close(); }

int32_t gCFile::Open(const gCFPath* path, int32_t access) { return OpenWith(path, access, false); }

int32_t gCFile::OpenOrCreate(const gCFPath* path, int32_t access) { return OpenWith(path, access, true); }

int32_t gCFile::OpenWith(const gCFPath* path, int32_t access, bool create)
{
    if (!path || !path->IsSet()) return kResultBadParameter;
    if (file_) (void)Close();
    // 'e': the C library opens with close-on-exec, so no program the painter starts (a browser, an
    // installer) inherits a file the program has open.
    const char* mode = nullptr;
    switch (access) {
    case kAccessReadWrite: mode = "rb+e"; break;
    case kAccessRead: mode = "rbe"; break;
    case kAccessWrite: mode = "wbe"; break;
    case kAccessAppend: mode = "abe"; break;
    default:
        gReportError(kResultBadParameter, "Unknown Access state passed to gCFile.");
        return kResultBadParameter;
    }
    const std::string native = gNativePath(path->FullPath());
    // Reading opens regular files only (a folder opens for reading, but no read of it gives a file's
    // bytes) and never waits on a named pipe.
    const bool reads = access == kAccessRead || access == kAccessReadWrite;
    file_ = reads ? platform::OpenRegularFile(native, access == kAccessReadWrite) : std::fopen(native.c_str(), mode);
    if (!file_ && create && access == kAccessReadWrite) file_ = std::fopen(native.c_str(), "w+be");
    // What the creating fallback opened must be a regular file too: no read of a pipe or device gives
    // a file's bytes. (Writing opens no folder; a device written to, /dev/null say, is the caller's
    // choice.)
    if (file_ && reads && !platform::IsRegularFile(file_)) {
        (void)std::fclose(file_);
        file_ = nullptr;
    }
    last_ = LastOp::kNone;
    // A file opened only for reading keeps its length: resource lookups ask for it on every chunk.
    readOnlyLength_ = file_ && access == kAccessRead ? platform::FileLength(file_) : -1;
    return file_ ? kResultSuccess : kResultOpenFailed;
}

int32_t gCFile::Adopt(std::FILE* file)
{
    if (file_) (void)Close();
    file_ = file;
    last_ = LastOp::kNone;
    readOnlyLength_ = -1;
    return file_ ? kResultSuccess : kResultOpenFailed;
}

int32_t gCFile::Close()
{
    DropWindow();
    if (!file_) return kResultSuccess;
    // The handle is gone after fclose whatever it answers, so it is never kept.
    const int rc = std::fclose(file_);
    file_ = nullptr;
    last_ = LastOp::kNone;
    readOnlyLength_ = -1;
    return rc == 0 ? kResultSuccess : kResultCloseFailed;
}

void gCFile::BeforeRead()
{
    // Every write is flushed, which is what a read after a write needs.
    last_ = LastOp::kRead;
}

bool gCFile::BeforeWrite()
{
    if (Windowed()) {
        // The C library stream stands behind the window: back to the position, which also serves
        // as the positioning a write after a read needs.
        const int64_t position = aheadStart_ + aheadAt_;
        DropWindow();
        if (!platform::FileSeek(file_, position)) return false;
    } else if (last_ == LastOp::kRead) {
        (void)std::fseek(file_, 0, SEEK_CUR);
    }
    last_ = LastOp::kWrite;
    return true;
}

int64_t gCFile::Tell() { return Windowed() ? aheadStart_ + aheadAt_ : platform::FileTell(file_); }

int32_t gCFile::Fill()
{
    if (!ahead_) {
        aheadOwned_.reset(new (std::nothrow) uint8_t[kAheadBytes]);
        ahead_ = aheadOwned_ ? aheadOwned_.get() : aheadSpare_;
        aheadCapacity_ = aheadOwned_ ? kAheadBytes : int32_t(sizeof(aheadSpare_));
    }
    const int32_t unread = aheadCount_ - aheadAt_;
    const int64_t start = Tell();
    if (start < 0) return kResultReadWriteFailed;
    if (unread > 0 && aheadAt_ > 0) std::memmove(ahead_, ahead_ + aheadAt_, size_t(unread));
    aheadStart_ = start;
    aheadCount_ = unread;
    aheadAt_ = 0;
    BeforeRead();
    std::clearerr(file_);
    const size_t room = size_t(aheadCapacity_ - unread);
    const size_t got = std::fread(ahead_ + unread, 1, room, file_);
    aheadCount_ += int32_t(got);
    if (got < room && std::ferror(file_)) {
        std::clearerr(file_);
        return kResultReadWriteFailed;
    }
    return kResultSuccess;
}

int32_t gCFile::Ahead(int32_t least, const uint8_t** bytes, int32_t* count)
{
    if (aheadCount_ - aheadAt_ < least) {
        if (int32_t rc = Fill()) return rc;
    }
    *bytes = ahead_ + aheadAt_;
    *count = aheadCount_ - aheadAt_;
    return kResultSuccess;
}

int32_t gCFile::ReadRawCount(void* destination, uint32_t n, int32_t* advanced)
{
    if (advanced) *advanced = 0;
    if (!file_) return kResultBadParameter;
    if (!destination && n) return kResultBadParameter;
    BeforeRead();
    auto* to = static_cast<uint8_t*>(destination);
    uint32_t done = 0;
    int32_t rc = kResultSuccess;
    while (done < n) {
        if (const int32_t unread = aheadCount_ - aheadAt_; unread > 0) {
            const uint32_t take = std::min(n - done, uint32_t(unread));
            std::memcpy(to + done, ahead_ + aheadAt_, take);
            aheadAt_ += int32_t(take);
            done += take;
            continue;
        }
        if (n - done >= uint32_t(kAheadBytes)) {
            // A large read goes straight to its destination; the window is used up, so the C
            // library stream stands at the position.
            DropWindow();
            std::clearerr(file_);
            const size_t got = std::fread(to + done, 1, n - done, file_);
            if (got < n - done && std::ferror(file_)) {
                std::clearerr(file_);
                rc = kResultReadWriteFailed;
            }
            done += uint32_t(got);
            break;
        }
        rc = Fill();
        if (rc != kResultSuccess || aheadCount_ == 0) break; // a failure, or the end of the file
    }
    if (advanced) *advanced = int32_t(done);
    return rc;
}

int32_t gCFile::ReadRaw(void* destination, uint32_t n) { return ReadRawCount(destination, n, nullptr); }

int32_t gCFile::WriteBlock(const void* source, uint32_t n)
{
    if (!file_) return kResultBadParameter;
    if (!source || n == 0) return kResultReadWriteFailed;
    if (!BeforeWrite()) return kResultReadWriteFailed;
    const size_t wrote = std::fwrite(source, 1, n, file_);
    const int flushed = std::fflush(file_);
    return wrote == n && flushed == 0 ? kResultSuccess : kResultReadWriteFailed;
}

int32_t gCFile::ReadBytes(void* destination, uint32_t n)
{
    if (!file_) return kResultInvalidFile;
    if (n == 0) return IsAtEnd() ? kResultReadWriteFailed : kResultSuccess;
    int32_t got = 0;
    if (int32_t rc = ReadRawCount(destination, n, &got)) return rc;
    // Nothing at all to read: the position is at (or beyond) the end.
    return got == 0 ? kResultReadWriteFailed : kResultSuccess;
}

int32_t gCFile::WriteBytes(const void* source, uint32_t n)
{
    if (!file_) return kResultInvalidFile;
    return WriteBlock(source, n);
}

int32_t gCFile::WriteLine(const gCString& text, bool newline)
{
    if (!file_) return kResultInvalidFile;
    gCString line(text);
    if (int32_t rc = PrepareLine(text, newline, line)) return rc;
    AnsiEncoder encoder(line);
    uint8_t piece[kWritePiece];
    int32_t n = encoder.Next(piece, kWritePiece);
    if (n == 0) return WriteBlock(piece, 0); // nothing to write does not complete
    do {
        if (int32_t rc = WriteBlock(piece, uint32_t(n))) return rc;
    } while ((n = encoder.Next(piece, kWritePiece)) > 0);
    return kResultSuccess;
}

int32_t gCFile::WriteString(const gCString& text, bool newline)
{
    if (narrowText) return WriteLine(text, newline);
    if (!file_) return kResultInvalidFile;
    gCString line(text);
    if (int32_t rc = PrepareLine(text, newline, line)) return rc;
    uint8_t piece[kWritePiece];
    int32_t n = 0;
    const char16_t* units = line.Text();
    for (int32_t i = 0; i < line.Length(); ++i) {
        piece[n++] = uint8_t(units[i]);
        piece[n++] = uint8_t(units[i] >> 8);
        if (n == kWritePiece || i + 1 == line.Length()) {
            if (int32_t rc = WriteBlock(piece, uint32_t(n))) return rc;
            n = 0;
        }
    }
    return kResultSuccess;
}

int32_t gCFile::ReadNarrowString(gCString* out)
{
    uint8_t previous = 0;
    auto scan = [&](const uint8_t* bytes, int32_t n, bool, char16_t* wide) {
        for (int32_t i = 0; i < n; ++i) {
            const uint8_t c = bytes[i];
            // The line's first terminator byte is kept; a second one of the other kind is its pair.
            if (previous == '\n' || previous == '\r') {
                const bool pair = (previous == '\n' && c == '\r') || (previous == '\r' && c == '\n');
                return TextScan{i, i + (pair ? 1 : 0), true};
            }
            if (c == 0) return TextScan{i, i + 1, true};
            wide[i] = c < 0x80 ? char16_t(c) : gAnsiToWide(c);
            previous = c;
        }
        return TextScan{n, n, false};
    };
    return ScanText<1>(out, scan, NoFinish);
}

int32_t gCFile::ReadLine(gCString* out)
{
    if (narrowText) return ReadNarrowString(out);
    char16_t previous = 0;
    bool endedByCarriageReturn = false;
    auto scan = [&](const uint8_t* bytes, int32_t n, bool, char16_t* units) {
        int32_t kept = 0;
        for (int32_t at = 0; at < n; at += 2) {
            const char16_t u = DecodeUnit(UnitAt(bytes + at));
            if (previous == u'\n') return TextScan{kept, at + (u == u'\r' ? 2 : 0), true};
            if (previous == u'\r') {
                endedByCarriageReturn = true;
                return TextScan{kept, at + (u == u'\n' ? 2 : 0), true};
            }
            if (u == 0) return TextScan{kept, at + 2, true};
            previous = u;
            if (TakeByteOrderMark(u)) continue; // marks are removed wherever they are
            units[kept++] = u;
        }
        return TextScan{kept, n, false};
    };
    auto finish = [&](gCString& line) -> int32_t {
        if (!endedByCarriageReturn) return kResultSuccess;
        // The line comes back with a line feed as its one line-end character.
        line.Delete(line.Length() - 1, 1);
        return line.AppendUnits(u"\n", 1);
    };
    return ScanText<2>(out, scan, finish);
}

int32_t gCFile::ReadText(gCString* out)
{
    if (narrowText) return ReadNarrowString(out);
    auto scan = [&](const uint8_t* bytes, int32_t n, bool first, char16_t* units) {
        int32_t kept = 0;
        for (int32_t at = 0; at < n; at += 2) {
            const char16_t u = DecodeUnit(UnitAt(bytes + at));
            // A mark, or the line feed left behind by the CR LF that ended the previous text.
            if (first && at == 0 && (TakeByteOrderMark(u) || u == u'\n')) continue;
            if (u == u'\r' || u == 0) return TextScan{kept, at + 2, true};
            units[kept++] = u;
        }
        return TextScan{kept, n, false};
    };
    return ScanText<2>(out, scan, NoFinish);
}

int32_t gCFile::Rewind()
{
    if (!file_) return kResultInvalidFile;
    if (Windowed() && aheadStart_ == 0) {
        aheadAt_ = 0;
        std::clearerr(file_);
        return kResultSuccess;
    }
    DropWindow();
    std::rewind(file_);
    last_ = LastOp::kNone;
    return kResultSuccess;
}

int32_t gCFile::SeekToEnd()
{
    if (!file_) return kResultInvalidFile;
    return Seek(GetLength());
}

int64_t gCFile::GetPosition()
{
    if (!file_) return -1;
    return Tell();
}

int32_t gCFile::GetPosition64(int64_t* out)
{
    if (!file_) return kResultInvalidFile;
    if (!out) return kResultBadParameter;
    const int64_t position = Tell();
    if (position < 0) return kResultReadWriteFailed;
    *out = position;
    return kResultSuccess;
}

int32_t gCFile::GetPosition32(int32_t* out)
{
    if (!out) return kResultBadParameter;
    int64_t position = 0;
    const int32_t rc = GetPosition64(&position);
    if (rc == kResultSuccess) *out = int32_t(uint32_t(uint64_t(position)));
    return rc;
}

int32_t gCFile::Seek(int64_t to)
{
    if (!file_) return kResultInvalidFile;
    if (to < 0) return kResultReadWriteFailed;
    // Inside the window (its end included) only the window's cursor moves.
    if (Windowed() && to >= aheadStart_ && to - aheadStart_ <= aheadCount_) {
        aheadAt_ = int32_t(to - aheadStart_);
        return kResultSuccess;
    }
    DropWindow();
    if (!platform::FileSeek(file_, to)) return kResultReadWriteFailed;
    last_ = LastOp::kNone;
    return kResultSuccess;
}

bool gCFile::IsAtEnd()
{
    if (!file_) return true;
    const int64_t position = Tell();
    const int64_t length = GetLength();
    if (position < 0 || length < 0) return true;
    return position >= length;
}

int64_t gCFile::GetLength()
{
    if (!file_) return -1;
    if (readOnlyLength_ >= 0) return readOnlyLength_;
    return platform::FileLength(file_);
}
