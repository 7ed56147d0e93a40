#include "framework/core/gCFile.h"

#include "framework/core/gAnsiText.h"
#include "framework/core/gCBasePath.h"
#include "framework/core/gNativePath.h"
#include "framework/core/gReportError.h"
#include "framework/core/gResult.h"
#include "framework/platform/FileHandles.h"

namespace {

// Portion sizes of the line readers, in bytes.
constexpr int32_t kNarrowPortion = 1024;
constexpr int32_t kLinePortion = 2048;
constexpr int32_t kTextPortion = 4096;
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

// What a line reader made of one portion of its input: the units to append and, once the text has
// ended, how many bytes behind the start of the read the next read begins.
struct PortionScan {
    int32_t kept = 0;
    int64_t endsAt = -1; // -1 while the text goes on
};

// The loop the line readers share. The file is read from its position in portions of Portion bytes;
// scan(bytes, got, first, units) turns a portion into units, which are appended to out. Once scan finds
// the end of the text, finish(*out) completes it and the file is positioned behind it. Data that ends
// without a terminator belongs to the text whole, and the position stays at the end.
template <int32_t Portion, int32_t UnitBytes, class Scan, class Finish>
int32_t ReadInPortions(gCFile& file, gCString* out, Scan scan, Finish finish)
{
    if (!file.IsOpen()) return kResultInvalidFile;
    if (!out) return kResultBadParameter;
    const int64_t start = file.GetPosition();
    if (start < 0) return kResultReadWriteFailed;
    if (int32_t rc = out->SetUnits(u"", 0)) return rc;
    uint8_t bytes[Portion];
    char16_t units[Portion / UnitBytes];
    for (bool first = true;; first = false) {
        int32_t got = 0;
        if (int32_t rc = file.ReadRawCount(bytes, Portion, &got)) return rc;
        if (first && got < UnitBytes) return kResultReadWriteFailed;
        const PortionScan scanned = scan(static_cast<const uint8_t*>(bytes), got, first, units);
        if (int32_t rc = out->AppendUnits(units, scanned.kept)) return rc;
        if (scanned.endsAt >= 0) {
            if (int32_t rc = finish(*out)) return rc;
            return file.Seek(start + scanned.endsAt);
        }
        if (got < Portion) return kResultSuccess;
    }
}

template <int32_t Portion, int32_t UnitBytes, class Scan>
int32_t ReadInPortions(gCFile& file, gCString* out, Scan scan)
{
    return ReadInPortions<Portion, UnitBytes>(file, out, scan, [](gCString&) { return kResultSuccess; });
}

} // namespace

gCFile::gCFile(int32_t optionValue) : gCStream(kKindFile), option(optionValue) {}

gCFile::~gCFile() { (void)Close(); }

int32_t gCFile::Open(const gCFPath* path, int32_t access) { return OpenWith(path, access, false); }

int32_t gCFile::OpenOrCreate(const gCFPath* path, int32_t access) { return OpenWith(path, access, true); }

int32_t gCFile::OpenWith(const gCFPath* path, int32_t access, bool create)
{
    if (!path || !path->IsSet()) return kResultBadParameter;
    if (file_) (void)Close();
    const char* mode = nullptr;
    switch (access) {
    case kAccessReadWrite: mode = "rb+"; break;
    case kAccessRead: mode = "rb"; break;
    case kAccessWrite: mode = "wb"; break;
    case kAccessAppend: mode = "ab"; break;
    default:
        gReportError(kResultBadParameter, "Unknown Access state passed to gCFile.");
        return kResultBadParameter;
    }
    const std::string native = gNativePath(path->FullPath());
    file_ = std::fopen(native.c_str(), mode);
    if (!file_ && create && access == kAccessReadWrite) file_ = std::fopen(native.c_str(), "w+b");
    // A folder (or a device) opens for reading, but no read of it gives a file's bytes. (Writing
    // opens no folder; a device written to, /dev/null say, is the caller's choice.)
    const bool reads = access == kAccessRead || access == kAccessReadWrite;
    if (file_ && reads && !platform::IsRegularFile(file_)) {
        (void)std::fclose(file_);
        file_ = nullptr;
    }
    last_ = LastOp::kNone;
    return file_ ? kResultSuccess : kResultOpenFailed;
}

int32_t gCFile::Close()
{
    if (!file_) return kResultSuccess;
    // The handle is gone after fclose whatever it answers, so it is never kept.
    const int rc = std::fclose(file_);
    file_ = nullptr;
    last_ = LastOp::kNone;
    return rc == 0 ? kResultSuccess : kResultCloseFailed;
}

void gCFile::BeforeRead()
{
    // Every write is flushed, which is what a read after a write needs.
    last_ = LastOp::kRead;
}

void gCFile::BeforeWrite()
{
    if (last_ == LastOp::kRead) (void)std::fseek(file_, 0, SEEK_CUR);
    last_ = LastOp::kWrite;
}

int32_t gCFile::ReadRawCount(void* destination, uint32_t n, int32_t* advanced)
{
    if (advanced) *advanced = 0;
    if (!file_) return kResultBadParameter;
    if (!destination && n) return kResultBadParameter;
    BeforeRead();
    std::clearerr(file_);
    const size_t got = n ? std::fread(destination, 1, n, file_) : 0;
    if (advanced) *advanced = int32_t(got);
    if (got < n && std::ferror(file_)) {
        std::clearerr(file_);
        return kResultReadWriteFailed;
    }
    return kResultSuccess;
}

int32_t gCFile::ReadRaw(void* destination, uint32_t n) { return ReadRawCount(destination, n, nullptr); }

int32_t gCFile::WriteBlock(const void* source, uint32_t n)
{
    if (!file_) return kResultBadParameter;
    if (!source || n == 0) return kResultReadWriteFailed;
    BeforeWrite();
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
    int64_t kept = 0; // bytes of the line, its first terminator byte included
    return ReadInPortions<kNarrowPortion, 1>(
        *this, out, [&](const uint8_t* bytes, int32_t got, bool, char16_t* wide) {
            int32_t i = 0;
            int32_t skip = -1; // bytes after the kept ones that the line still owns, once it has ended
            for (; i < got; ++i) {
                const uint8_t c = bytes[i];
                if (previous == '\n' || previous == '\r') {
                    skip = (previous == '\n' && c == '\r') || (previous == '\r' && c == '\n') ? 1 : 0;
                    break;
                }
                if (c == 0) {
                    skip = 1;
                    break;
                }
                wide[i] = gAnsiToWide(c);
                previous = c;
            }
            kept += i;
            return PortionScan{i, skip >= 0 ? kept + skip : -1};
        });
}

int32_t gCFile::ReadLine(gCString* out)
{
    if (narrowText) return ReadNarrowString(out);
    char16_t previous = 0;
    int64_t consumed = 0; // units of the line, removed marks and its first terminator included
    bool endedByCarriageReturn = false;
    auto scan = [&](const uint8_t* bytes, int32_t got, bool, char16_t* units) {
        int32_t kept = 0;
        int32_t skip = -1;
        for (int32_t at = 0; at + 1 < got; at += 2) {
            const char16_t u = DecodeUnit(UnitAt(bytes + at));
            if (previous == u'\n') {
                skip = u == u'\r' ? 1 : 0;
                break;
            }
            if (previous == u'\r') {
                endedByCarriageReturn = true;
                skip = u == u'\n' ? 1 : 0;
                break;
            }
            if (u == 0) {
                skip = 1;
                break;
            }
            previous = u;
            ++consumed;
            if (TakeByteOrderMark(u)) continue; // marks are removed wherever they are
            units[kept++] = u;
        }
        return PortionScan{kept, skip >= 0 ? 2 * (consumed + skip) : -1};
    };
    auto finish = [&](gCString& line) -> int32_t {
        if (!endedByCarriageReturn) return kResultSuccess;
        // The line comes back with a line feed as its one line-end character.
        line.Delete(line.Length() - 1, 1);
        return line.AppendUnits(u"\n", 1);
    };
    return ReadInPortions<kLinePortion, 2>(*this, out, scan, finish);
}

int32_t gCFile::ReadText(gCString* out)
{
    if (narrowText) return ReadNarrowString(out);
    int64_t count = 0; // units before the end, dropped ones included
    return ReadInPortions<kTextPortion, 2>(
        *this, out, [&](const uint8_t* bytes, int32_t got, bool first, char16_t* units) {
            int32_t kept = 0;
            for (int32_t at = 0; at + 1 < got; at += 2) {
                const char16_t u = DecodeUnit(UnitAt(bytes + at));
                // A mark, or the line feed left behind by the CR LF that ended the previous text.
                if (first && at == 0 && (TakeByteOrderMark(u) || u == u'\n')) {
                    ++count;
                    continue;
                }
                if (u == u'\r' || u == 0) return PortionScan{kept, 2 * count + 2};
                units[kept++] = u;
                ++count;
            }
            return PortionScan{kept, -1};
        });
}

int32_t gCFile::Rewind()
{
    if (!file_) return kResultInvalidFile;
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
    return platform::FileTell(file_);
}

int32_t gCFile::GetPosition64(int64_t* out)
{
    if (!file_) return kResultInvalidFile;
    if (!out) return kResultBadParameter;
    const int64_t position = platform::FileTell(file_);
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
    if (!platform::FileSeek(file_, to)) return kResultReadWriteFailed;
    last_ = LastOp::kNone;
    return kResultSuccess;
}

bool gCFile::IsAtEnd()
{
    if (!file_) return true;
    const int64_t position = platform::FileTell(file_);
    const int64_t length = platform::FileLength(file_);
    if (position < 0 || length < 0) return true;
    return position >= length;
}

int64_t gCFile::GetLength()
{
    if (!file_) return -1;
    return platform::FileLength(file_);
}
