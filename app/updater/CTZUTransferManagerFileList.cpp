// The update client's file list and updater program replies. No request of the program asks for
// either; the handlers are kept for a server that sends them. A saved file is never made executable.
#include <cstring>
#include <new>
#include <vector>

#include "app/updater/CTZUHTTPSession.h"
#include "app/updater/CTZUTransferManager.h"
#include "framework/core/gCFile.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/shell/gCFileDlg.h"

namespace {

const gCString kTrimSet(u"\t \n\r");

// The whole body of a receive stream.
int32_t ReadAll(gCStream* stream, std::vector<uint8_t>* bytes)
{
    if (!stream) return kResultBadParameter;
    // Rewinds first so reading starts at the body's first byte wherever the stream was left; a
    // failed rewind's code is returned as it is.
    if (int32_t rc = stream->Rewind()) return rc;
    const int64_t length = stream->GetLength();
    // ReadBytes takes a 32-bit count, so a body above UINT32_MAX bytes is refused; a negative
    // length also counts as a read failure.
    if (length < 0 || length > int64_t(UINT32_MAX)) return kResultReadWriteFailed;
    try {
        // assign zero-fills bytes to exactly length before reading, and an allocation failure
        // becomes kResultNoMemory instead of an exception.
        bytes->assign(size_t(length), 0);
    } catch (const std::bad_alloc&) {
        return kResultNoMemory;
    }
    // An empty body skips ReadBytes and leaves bytes empty.
    if (length == 0) return kResultSuccess;
    return stream->ReadBytes(bytes->data(), uint32_t(length));
}

// The list's texts, each ending at a NUL or at the end: UTF-16 when the data starts with a byte-order
// mark (either order; a big-endian list is swapped, and its mark stays the first character), else
// 8-bit text.
std::vector<gCString> ListTexts(const std::vector<uint8_t>& bytes)
{
    std::vector<gCString> texts;
    // Both marks are checked on the first two bytes only, so a one-byte list is read as 8-bit
    // text.
    const bool little = bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE;
    const bool big = bytes.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF;
    if (little || big) {
        std::u16string units;
        // An odd trailing byte is dropped because i + 1 must still be inside. For example,
        // big-endian bytes FE FF 00 41 give the units FEFF and 0041.
        for (size_t i = 0; i + 1 < bytes.size(); i += 2)
            units.push_back(big ? char16_t(bytes[i] << 8 | bytes[i + 1]) : char16_t(bytes[i] | bytes[i + 1] << 8));
        size_t start = 0;
        // Splits at each NUL unit. Two NULs in a row give an empty text, which ReadFileList drops
        // after trimming. A NUL as the last unit adds no empty text, because start then equals the
        // size.
        while (start < units.size()) {
            size_t end = units.find(u'\0', start);
            if (end == std::u16string::npos) end = units.size();
            gCString text;
            (void)text.SetUnits(units.data() + start, int32_t(end - start));
            texts.push_back(text);
            start = end + 1;
        }
        return texts;
    }
    size_t start = 0;
    while (start < bytes.size()) {
        // The 8-bit list is split the same way, with memchr searching only from start to the end.
        const auto* at = static_cast<const uint8_t*>(std::memchr(bytes.data() + start, 0, bytes.size() - start));
        const size_t end = at ? size_t(at - bytes.data()) : bytes.size();
        gCString text;
        (void)text.SetNarrowN(reinterpret_cast<const char*>(bytes.data() + start), int32_t(end - start));
        texts.push_back(text);
        start = end + 1;
    }
    return texts;
}

} // namespace

int32_t CTZUTransferManager::ReadFileList(gCStream* receive)
{
    std::vector<uint8_t> bytes;
    if (int32_t rc = ReadAll(receive, &bytes)) return rc;
    // The raw list is kept in fileListBytes before any parsing; a size over INT32_MAX or a failed
    // SetSize is reported as no memory.
    if (bytes.size() > size_t(INT32_MAX) || !fileListBytes.SetSize(int32_t(bytes.size()), false)) return kResultNoMemory;
    if (!bytes.empty()) std::memcpy(fileListBytes.data, bytes.data(), bytes.size());
    // notes is emptied so the reply carries only this list's '+' lines; versionText is changed
    // only by a '*' line.
    notes.Release();
    for (gCString text : ListTexts(bytes)) {
        text.Trim(kTrimSet);
        if (text.IsEmpty()) continue;
        gCArray<gCString> lines;
        (void)text.Tokenize(lines, u'\n');
        for (int32_t i = 0; i < lines.Count(); ++i) {
            gCString line = lines[i];
            line.Trim(kTrimSet);
            if (line.IsEmpty()) continue;
            // The entry is appended before parsing so ParseFileListLine writes into its place in
            // fileList; a failed Add ends the whole read with its code.
            if (int32_t rc = fileList.Add(CFileData())) return rc;
            CFileData* entry = &fileList[fileList.Count() - 1];
            if (int32_t rc = ParseFileListLine(line, entry)) return rc;
            // needsUpdate comes from comparing the entry with installedList by fileId and version;
            // mark starts at 0 for every entry.
            entry->needsUpdate = IsInstalledVersion(entry) ? CFileData::kInstalled : CFileData::kNeedsUpdate;
            entry->mark = 0;
            gCString upper = entry->fileName;
            upper.MakeUpper();
            // Names are compared upper-cased, so any spelling case of the updater program's name
            // matches. That entry is copied to updaterEntry and removed from fileList.
            if (upper.View() == u"TINTORAUPDATER.EXE") {
                updaterEntry = *entry;
                fileList.RemoveAt(fileList.Count() - 1);
            }
        }
    }
    // The reply is versionText followed by each note in list order. state becomes kAnswered only
    // after SendToBackbone succeeded.
    gCArray<gCString> results;
    if (int32_t rc = results.Add(versionText)) return rc;
    for (int32_t i = 0; i < notes.Count(); ++i)
        if (int32_t rc = results.Add(notes[i])) return rc;
    if (int32_t rc = SendToBackbone(kMsgUpdateReply, this, gMessageValue(&results))) return rc;
    state = kAnswered;
    return kResultSuccess;
}

int32_t CTZUTransferManager::ParseFileListLine(const gCString& line, CFileData* entry)
{
    // Returning on an empty line also keeps text[0] in range.
    if (line.IsEmpty()) return kResultSuccess;
    const std::u16string_view text = line.View();
    // A leading '*' or '+' marks the version or a note, and the rest of the line is taken as it
    // is; the result of notes.Add is ignored.
    if (text[0] == u'*') {
        versionText = line.Mid(1, line.Length() - 1);
        return kResultSuccess;
    }
    if (text[0] == u'+') {
        (void)notes.Add(line.Mid(1, line.Length() - 1));
        return kResultSuccess;
    }
    if (!entry) return kResultSuccess;
    // A line reads "folder|numbers%name": the part before the first '%' is head, and the part
    // after it is the file name; without a '%' the name is empty. For example, "bin|0312%app.dll"
    // gives folder "bin", fileId from "03", version from "12", and name "app.dll".
    const size_t percent = text.find(u'%');
    gCString head = percent == std::u16string_view::npos ? line : line.Left(int32_t(percent));
    gCString name = percent == std::u16string_view::npos ? gCString() : line.Mid(int32_t(percent + 1), int32_t(text.size() - percent - 1));
    head.Trim(kTrimSet);
    name.Trim(kTrimSet);
    gCString folder;
    gCString numbers;
    const size_t bar = head.View().find(u'|');
    // Without a '|' the whole head is the folder and numbers stays empty.
    if (bar == std::u16string_view::npos) {
        folder = head;
    } else {
        folder = head.Left(int32_t(bar));
        numbers = head.Mid(int32_t(bar + 1), head.Length() - int32_t(bar) - 1);
    }
    folder.Trim(kTrimSet);
    numbers.Trim(kTrimSet);
    entry->folder = folder;
    entry->fileName = name;
    // The first two characters of numbers are the file id and the rest is the version; with two
    // characters or fewer the version is 0.
    entry->fileId = numbers.Left(2).ToInt();
    entry->version = numbers.Length() > 2 ? numbers.Mid(2, numbers.Length() - 2).ToInt() : 0;
    return kResultSuccess;
}

bool CTZUTransferManager::IsInstalledVersion(const CFileData* entry) const
{
    if (!entry) return false;
    // The first installed entry with the same fileId decides. A differing version, or no matching
    // id, counts as not installed.
    for (int32_t i = 0; i < installedList.Count(); ++i)
        if (installedList[i].fileId == entry->fileId) return installedList[i].version == entry->version;
    return false;
}

gCFRelative CTZUTransferManager::GetFreeUpdaterPath() const
{
    // Tries the updater name with 1, 2, … in the program folder and returns the first path that
    // does not exist; if none is free the path is empty.
    for (int32_t n = 1; n < INT32_MAX; ++n) {
        gCFRelative path(gCString(u"TintoraUpdater") + gCString::FromUtf8(std::to_string(n)) + u".exe", kPathBaseProgram);
        if (!path.Exists()) return path;
    }
    return gCFRelative();
}

int32_t CTZUTransferManager::SaveUpdaterProgram(gCStream* receive)
{
    // Nothing chooses the entry the program belongs to: without one there is nothing to save.
    if (!currentEntry) return kResultBadParameter;
    std::vector<uint8_t> bytes;
    if (int32_t rc = ReadAll(receive, &bytes)) return rc;
    // A fresh numbered name means an existing updater file is never overwritten.
    currentEntry->location = GetFreeUpdaterPath();
    gCFile file;
    if (int32_t rc = gOpenFileAtChecked(&file, &currentEntry->location, gCFile::kAccessWrite)) return rc;
    // An empty body writes nothing and leaves an empty file.
    if (!bytes.empty())
        if (int32_t rc = file.WriteBlock(bytes.data(), uint32_t(bytes.size()))) return rc;
    // OnUpdaterSaved runs before Close and here always succeeds, so Close's result becomes the
    // method's result.
    if (int32_t rc = OnUpdaterSaved()) return rc;
    return file.Close();
}

int32_t CTZUTransferManager::OnUpdaterSaved() { return kResultSuccess; }
