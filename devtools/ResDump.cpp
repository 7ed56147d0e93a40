/*
 * Turns a compiled resource file (.grf) or string file (.gsf) back into readable text and reports
 * the first problem it meets as "at 0x…: message". Cursor reads little-endian words, UTF-16 units
 * and lines inside a bounded range, and each read returns false rather than pass its end.
 * ResourceDumper walks the chunk headers twice: once to settle the file version, then again to
 * turn each chunk into a block through a reader chosen by the record's kind. A problem becomes a
 * "# " line followed by hex of the unread bytes, and the walk or record stops there. DumpFile
 * chooses the dumper by extension; embedded files are written out only when an extract directory
 * is given.
 */
#include "devtools/ResDump.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>

#include "devtools/ResSourceText.h"

namespace tzres {

namespace {

// A bounded reader over part of a byte buffer; every read says whether the bytes were there.
class Cursor {
public:
    // Holds a reference to the buffer, which must outlive the cursor; begin must not exceed end,
    // and end must not exceed the buffer size, since Left() is an unsigned difference.
    Cursor(const Bytes& bytes, size_t begin, size_t end) : bytes_(bytes), at_(begin), end_(end) {}

    size_t At() const { return at_; }
    size_t Left() const { return end_ - at_; }
    // Clamped to what is left, so at_ never passes end_: with 3 bytes left, Skip(10) moves 3.
    void Skip(size_t n) { at_ += n < Left() ? n : Left(); }

    bool U32(uint32_t& v)
    {
        if (Left() < 4) return false;
        // Low byte first: the bytes 01 02 03 04 read as 0x04030201.
        v = uint32_t(bytes_[at_]) | (uint32_t(bytes_[at_ + 1]) << 8) | (uint32_t(bytes_[at_ + 2]) << 16) |
            (uint32_t(bytes_[at_ + 3]) << 24);
        at_ += 4;
        return true;
    }
    bool I32(int32_t& v)
    {
        uint32_t u = 0;
        if (!U32(u)) return false;
        // Taken as two's complement, so 0xFFFFFFFF reads as -1.
        v = int32_t(u);
        return true;
    }
    bool F32(float& v)
    {
        uint32_t u = 0;
        if (!U32(u)) return false;
        // Copies the bit pattern as it is rather than converting the integer's value.
        std::memcpy(&v, &u, 4);
        return true;
    }
    bool Unit(char16_t& u)
    {
        if (Left() < 2) return false;
        u = char16_t(bytes_[at_] | (bytes_[at_ + 1] << 8));
        at_ += 2;
        return true;
    }
    // A line: text without NUL, CR, LF or marks, then CR LF as the compiler writes it, or LF CR,
    // which the program's line reader takes as the same pair.
    bool Line(std::u16string& out)
    {
        out.clear();
        char16_t u = 0;
        while (Unit(u)) {
            if (u == u'\r' || u == u'\n') {
                char16_t second = 0;
                // CR must be followed by LF, and LF by CR; a lone unit at the end, or CR CR,
                // fails. On success the cursor stands after the pair.
                return Unit(second) && second == (u == u'\r' ? u'\n' : u'\r');
            }
            // A NUL or either byte-order mark inside the line's text makes the whole line fail.
            if (u == 0 || u == 0xFEFF || u == 0xFFFE) return false;
            out += u;
        }
        // Reaching the end before any line end fails, so the last line must be terminated too.
        return false;
    }
    // Units up to a zero unit.
    bool ZeroText(std::u16string& out)
    {
        bool lineEnd = false;
        // With line ends off, a CR is kept as text and only a zero unit ends the read.
        return Text(out, false, lineEnd);
    }
    // Units up to a zero unit or, when lineEnds is set, a CR LF pair (lineEnd tells which).
    bool Text(std::u16string& out, bool lineEnds, bool& lineEnd)
    {
        out.clear();
        lineEnd = false;
        char16_t u = 0;
        while (Unit(u)) {
            // The zero unit is consumed but not stored.
            if (u == 0) return true;
            if (lineEnds && u == u'\r') {
                char16_t lf = 0;
                lineEnd = true;
                // lineEnd is set even when the LF is missing, but the read then fails.
                return Unit(lf) && lf == u'\n';
            }
            out += u;
        }
        // Running out of range without a terminator fails.
        return false;
    }

private:
    const Bytes& bytes_;
    size_t at_ = 0;
    size_t end_ = 0;
};

// Upper-case hex with a 0x prefix: 4096 gives "0x1000".
std::string Offset(size_t at)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "0x%zX", at);
    return buffer;
}

// Thirty-two bytes per line, two digits each with no separators; 40 bytes give one line of 64
// digits and one of 16, and an empty range gives nothing.
std::string HexLines(const Bytes& bytes, size_t begin, size_t end)
{
    std::string out;
    for (size_t at = begin; at < end; at += 32) {
        out += "    bytes ";
        for (size_t i = at; i < end && i < at + 32; ++i) {
            char buffer[4];
            std::snprintf(buffer, sizeof buffer, "%02X", bytes[i]);
            out += buffer;
        }
        out += '\n';
    }
    return out;
}

// A name usable as a file name as it is.
bool IsPlainFileName(const std::u16string& name)
{
    // Only letters, digits, underscore, hyphen, dot and space pass, so no path separator gets in,
    // and a leading dot refuses "." and "..".
    if (name.empty() || name[0] == u'.') return false;
    for (char16_t u : name)
        if (!((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_' ||
              u == u'-' || u == u'.' || u == u' '))
            return false;
    return true;
}

// State for one walk over a resource file: the version found beforehand, the first problem, and
// the names already given to extracted files.
class ResourceDumper {
public:
    // A null extractDir means blobs are named in the text but nothing is written.
    ResourceDumper(const Bytes& bytes, const std::filesystem::path* extractDir)
        : bytes_(bytes), extractDir_(extractDir)
    {
    }

    DumpResult Run()
    {
        // The version must be known first because text list entries are laid out by it; since
        // FileVersion scans the whole file, a version record placed after a text list still
        // governs it.
        version_ = FileVersion();
        std::vector<std::string> blocks;
        size_t at = 0;
        while (at < bytes_.size()) {
            Cursor header(bytes_, at, bytes_.size());
            uint32_t type = 0;
            int32_t size = 0;
            // Fewer than 8 bytes remain where a chunk header should start.
            if (!header.U32(type) || !header.I32(size)) {
                blocks.push_back(Problem(at, "a chunk header cut short by the end of the file"));
                break;
            }
            // The walk stops at the first chunk that fails gResChunkFits, so chunks after it are
            // not shown.
            if (!gResChunkFits(type, size, int64_t(at) + 8, int64_t(bytes_.size()))) {
                blocks.push_back(Problem(at, "the chunk size " + std::to_string(size) + " of " + FourCCText(type) +
                                                 " cannot hold its record or runs past the end of the file"));
                break;
            }
            const size_t end = at + 8 + size_t(size);
            if (type == kResTypeVersion) {
                int32_t version = 0;
                Cursor record(bytes_, at + 8, end);
                (void)record.I32(version);
                blocks.push_back("version " + std::to_string(version) + "\n");
            } else {
                blocks.push_back(Resource(type, at, end));
            }
            at = end;
        }
        DumpResult result;
        for (size_t i = 0; i < blocks.size(); ++i) {
            // Blocks are separated by one blank line.
            if (i) result.text += '\n';
            result.text += blocks[i];
        }
        // The text is returned even when not ok, so a caller can show everything dumped up to the
        // problem.
        result.ok = error_.empty();
        result.error = error_;
        return result;
    }

private:
    // The version the program's index takes: the last version record before the walk stops.
    int32_t FileVersion() const
    {
        // A file without a version record counts as version 1.
        int32_t version = 1;
        size_t at = 0;
        // At least 8 bytes remain, so both header reads succeed; a shorter tail ends the walk
        // quietly.
        while (bytes_.size() - at >= 8) {
            Cursor header(bytes_, at, bytes_.size());
            uint32_t type = 0;
            int32_t size = 0;
            (void)header.U32(type);
            (void)header.I32(size);
            if (!gResChunkFits(type, size, int64_t(at) + 8, int64_t(bytes_.size()))) break;
            // The header cursor now stands at the record's first word; a later version record
            // overrides an earlier one.
            if (type == kResTypeVersion) (void)header.I32(version);
            at += 8 + size_t(size);
        }
        return version;
    }

    // Every problem yields a comment line, but only the first becomes the run's error.
    std::string Problem(size_t at, const std::string& what)
    {
        const std::string text = "at " + Offset(at) + ": " + what;
        if (error_.empty()) error_ = text;
        return "# " + text + "\n";
    }

    std::string Resource(uint32_t type, size_t chunk, size_t end)
    {
        Cursor c(bytes_, chunk + 8, end);
        int32_t id = 0;
        std::u16string name;
        // Each resource record starts with a 32-bit id and a name line; if either fails, the whole
        // record is shown in hex.
        if (!c.I32(id) || !c.Line(name)) return Problem(chunk, "the name of this chunk is not a CR LF line") + HexLines(bytes_, chunk + 8, end);
        std::string out = FourCCText(type) + " " + std::to_string(id) + " " + Quote(name) + "\n";
        const size_t dataStart = c.At();
        std::string body;
        std::string why;
        switch (KindOfType(type)) {
        case DataKind::kBlob: why = Blob(c, type, id, name, body); break;
        case DataKind::kImageList: why = ImageList(c, body); break;
        case DataKind::kTextList: why = TextList(c, body); break;
        case DataKind::kText: why = Text(c, body); break;
        case DataKind::kGradient: why = Gradient(c, body); break;
        case DataKind::kWidget: why = Widget(c, type, body); break;
        case DataKind::kUnknown: why = "a resource type the compiler does not know"; break;
        }
        // Bytes left over after a reader succeeds count as a problem.
        if (why.empty() && c.Left()) why = std::to_string(c.Left()) + " bytes follow the data inside the chunk";
        if (why.empty()) return out + body;
        // The hex starts after the name line, so it repeats bytes a reader may already have shown
        // in the body.
        return out + Problem(chunk, why) + HexLines(bytes_, dataStart, end);
    }

    std::string Blob(Cursor& c, uint32_t type, int32_t id, const std::u16string& name, std::string& body)
    {
        int32_t count = 0;
        if (!c.I32(count)) return "no byte count";
        // The count must equal exactly what is left of the chunk, so a blob is its record's last
        // field: with 10 bytes left, 10 passes and 9 is refused.
        if (count < 0 || size_t(count) != c.Left()) return "the byte count " + std::to_string(count) + " differs from the data";
        const Bytes data(bytes_.begin() + std::ptrdiff_t(c.At()), bytes_.begin() + std::ptrdiff_t(c.At() + size_t(count)));
        c.Skip(size_t(count));
        const std::string extension = BlobExtension(data);
        // A name that is not plain falls back to the type's text, a hyphen and the id, plus the
        // extension.
        std::string file = IsPlainFileName(name) ? Utf16ToUtf8(name) + extension
                                                 : FourCCText(type) + "-" + std::to_string(id) + extension;
        // On a name clash the later blob takes the type-and-id form instead.
        if (!usedNames_.insert(file).second) {
            file = FourCCText(type) + "-" + std::to_string(id) + extension;
            usedNames_.insert(file);
        }
        if (extractDir_) {
            // Written before CheckBlob runs, so a blob it refuses is still extracted and still
            // listed.
            std::filesystem::create_directories(*extractDir_);
            std::ofstream out(*extractDir_ / file, std::ios::binary);
            out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
        }
        std::u16string quoted;
        (void)Utf8ToUtf16(file, quoted);
        body += "    file " + Quote(quoted) + "\n";
        // The file line is already in the body, so the dump names the embedded file the problem
        // refers to.
        if (const std::string why = CheckBlob(type, data); !why.empty()) return "the embedded file is " + why;
        return {};
    }

    std::string ImageList(Cursor& c, std::string& body)
    {
        int32_t exclusive = 0;
        int32_t count = 0;
        if (!c.I32(exclusive)) return "no exclusive field";
        if (!c.I32(count)) return "no count";
        body += "    exclusive " + std::to_string(exclusive) + "\n";
        // A negative count reads no images.
        for (int32_t i = 0; i < count; ++i) {
            std::u16string name;
            if (!c.Line(name)) return "image name " + std::to_string(i) + " is not a CR LF line";
            body += "    image " + Quote(name) + "\n";
        }
        return {};
    }

    std::string TextList(Cursor& c, std::string& body)
    {
        int32_t flags = 0;
        int32_t count = 0;
        if (!c.I32(flags)) return "no flags field";
        if (!c.I32(count)) return "no count";
        body += "    flags " + std::to_string(flags) + "\n";
        // Only versions 1 to 3 have an entry layout here; any other version is accepted only with
        // no entries, otherwise the entries stay unread and appear in hex.
        if (version_ < 1 || version_ > 3) return count ? "the file version " + std::to_string(version_) + " reads no entries" : "";
        for (int32_t i = 0; i < count; ++i) {
            std::u16string text;
            int32_t value = 0;
            uint32_t textId = 0;
            const std::string which = "item " + std::to_string(i);
            // Version 1 stores a line per entry, version 2 a line and a number, and version 3 a
            // text id and a number.
            if (version_ == 1) {
                if (!c.Line(text)) return which + " is not a CR LF line";
                body += "    item " + Quote(text) + "\n";
            } else if (version_ == 2) {
                if (!c.Line(text) || !c.I32(value)) return which + " is cut short";
                body += "    item " + Quote(text) + " " + std::to_string(value) + "\n";
            } else {
                if (!c.U32(textId) || !c.I32(value)) return which + " is cut short";
                body += "    item " + std::to_string(textId) + " " + std::to_string(value) + "\n";
            }
        }
        return {};
    }

    std::string Text(Cursor& c, std::string& body)
    {
        std::u16string text;
        bool lineEnd = false;
        // Either a zero unit or a CR LF ends the text; the CR LF case is noted below.
        if (!c.Text(text, true, lineEnd)) return "the text has no zero unit or CR LF at its end";
        body += "    text " + Quote(text) + "\n";
        // The text line is added before this check so the dump shows the offending text.
        if (!IsLineText(text)) return "the text holds a line end or a byte-order mark";
        if (lineEnd) body += "    # ended by CR LF: the program reads the text with a line feed at its end\n";
        return {};
    }

    std::string Gradient(Cursor& c, std::string& body)
    {
        int32_t count = 0;
        if (!c.I32(count)) return "no count";
        for (int32_t i = 0; i < count; ++i) {
            uint32_t colour = 0;
            float position = 0;
            if (!c.U32(colour) || !c.F32(position)) return "point " + std::to_string(i) + " is cut short";
            body += "    point " + FormatHex32(colour) + " " + FormatFloat(position) + "\n";
            // Written as a negated range test so that NaN also fails.
            if (!(position >= 0.0f && position <= 1.0f)) return "point " + std::to_string(i) + " lies outside 0 to 1";
        }
        return {};
    }

    std::string Widget(Cursor& outer, uint32_t type, std::string& body)
    {
        int32_t size = 0;
        if (!outer.I32(size)) return "no block size";
        // The block must be positive and fill the rest of the chunk exactly.
        if (size <= 0 || size_t(size) != outer.Left()) return "the block size " + std::to_string(size) + " differs from the data";
        // An inner cursor over the block alone; the outer one is moved past it at once, so the
        // chunk has nothing left over.
        Cursor c(bytes_, outer.At(), outer.At() + size_t(size));
        outer.Skip(size_t(size));
        auto widgetString = [&c](std::u16string& text) {
            if (!c.ZeroText(text) || text.empty()) return false;
            // A lone zero unit is refused, since there is no unit to drop.
            text.pop_back(); // the extra unit the reader drops
            return true;
        };
        while (c.Left()) {
            uint32_t code = 0;
            if (!c.U32(code)) return "a chunk code cut short";
            const std::string name = FourCCText(code);
            // A code with nothing after it is noted in the text but not treated as a problem.
            if (!c.Left()) {
                body += "    # " + name + " ends the block: the program reads the code and nothing for it\n";
                break;
            }
            // The payload is chosen by the widget type and the code together.
            switch (PayloadOfWidgetChunk(type, code)) {
            case WidgetPayload::kInt: {
                int32_t v = 0;
                if (!c.I32(v)) return name + " is cut short";
                body += "    " + name + " " + std::to_string(v) + "\n";
                break;
            }
            case WidgetPayload::kFloat: {
                float v = 0;
                if (!c.F32(v)) return name + " is cut short";
                body += "    " + name + " " + FormatFloat(v) + "\n";
                break;
            }
            case WidgetPayload::kTextId: {
                int32_t id = 0, part = 0;
                if (!c.I32(id) || !c.I32(part)) return name + " is cut short";
                body += "    " + name + " " + std::to_string(id) + " " + std::to_string(part) + "\n";
                break;
            }
            case WidgetPayload::kColour: {
                uint32_t v = 0;
                if (!c.U32(v)) return name + " is cut short";
                body += "    " + name + " " + FormatHex32(v) + "\n";
                break;
            }
            case WidgetPayload::kUserValue:
            case WidgetPayload::kText:
            case WidgetPayload::kCursor: {
                std::u16string text;
                if (!widgetString(text)) return name + " is not a stored string";
                body += "    " + name + " " + Quote(text) + "\n";
                break;
            }
            case WidgetPayload::kEffect: {
                std::string item;
                if (std::string why = EffectItem(c, code, item); !why.empty()) return why;
                body += "    " + name + item + "\n";
                break;
            }
            case WidgetPayload::kHierarchy: {
                int32_t count = 0;
                // A zero or negative count is refused.
                if (!c.I32(count) || count <= 0) return "hier has no entries";
                body += "    hier";
                for (int32_t i = 0; i < count; ++i) {
                    std::u16string child;
                    // This type shadows the record's type; it is the type code of each child.
                    uint32_t type = 0;
                    if (!widgetString(child) || !c.U32(type)) return "hier entry " + std::to_string(i) + " is cut short";
                    body += " " + Quote(child) + " " + FourCCText(type);
                }
                body += "\n";
                break;
            }
            // An unknown code stops the block, since its payload size cannot be known.
            case WidgetPayload::kUnknown: return "the widget reader does not know the chunk " + name + " (in a " + FourCCText(type) + " record)";
            }
        }
        return {};
    }

    // The fields of an effect item as " <name> <values>...", in stored order.
    static std::string EffectItem(Cursor& c, uint32_t code, std::string& out)
    {
        const std::string item = FourCCText(code);
        const std::string cut = item + " is cut short";
        // Fields are read in the order EffectFieldsOf gives them, each appended with a leading
        // space.
        for (const EffectField& field : EffectFieldsOf(code)) {
            // A points field is a count followed by that many colour and float pairs; zero points
            // add nothing and a negative count is refused.
            if (field.kind == EffectField::kPoints) {
                int32_t count = 0;
                if (!c.I32(count)) return cut;
                if (count < 0) return item + " has the point count " + std::to_string(count);
                for (int32_t i = 0; i < count; ++i) {
                    uint32_t colour = 0;
                    float location = 0;
                    if (!c.U32(colour) || !c.F32(location)) return cut;
                    out += std::string(" ") + field.name + " " + FormatHex32(colour) + " " + FormatFloat(location);
                }
                continue;
            }
            out += std::string(" ") + field.name;
            // Every other field is a fixed number of 32-bit words, each shown as colour, float or
            // signed integer.
            for (int i = 0; i < field.values; ++i) {
                uint32_t word = 0;
                if (!c.U32(word)) return cut;
                if (field.kind == EffectField::kColour) {
                    out += " " + FormatHex32(word);
                } else if (field.kind == EffectField::kFloat) {
                    float v = 0;
                    std::memcpy(&v, &word, 4);
                    out += " " + FormatFloat(v);
                } else {
                    out += " " + std::to_string(int32_t(word));
                }
                // The comparison is unsigned, so a negative layer such as -1 also falls outside
                // the range.
                if (std::string_view(field.name) == "layer" && word >= uint32_t(kEffectLayers))
                    return item + " has the layer " + std::to_string(int32_t(word)) + ", not 0 to 3";
            }
        }
        return {};
    }

    const Bytes& bytes_;
    const std::filesystem::path* extractDir_ = nullptr;
    int32_t version_ = 1;
    std::string error_;
    std::set<std::string> usedNames_;
};

} // namespace

DumpResult DumpResourceBytes(const Bytes& bytes, const std::filesystem::path* extractDir)
{
    return ResourceDumper(bytes, extractDir).Run();
}

// Each record is a 32-bit id, a 32-bit reserved word, a name line and a text line, repeated to the
// end of the file. The first bad record ends the dump with ok still false, keeping the lines
// dumped before it.
DumpResult DumpStringBytes(const Bytes& bytes)
{
    DumpResult result;
    size_t at = 0;
    while (at < bytes.size()) {
        Cursor c(bytes, at, bytes.size());
        uint32_t id = 0;
        int32_t reserved = 0;
        std::u16string name;
        std::u16string text;
        if (!c.U32(id) || !c.I32(reserved) || !c.Line(name) || !c.Line(text)) {
            result.error = "at " + Offset(at) + ": a record cut short or not made of CR LF lines";
            result.text += "# " + result.error + "\n";
            return result;
        }
        // A nonzero reserved word is shown as a comment but is not a problem.
        if (reserved) result.text += "# reserved " + std::to_string(reserved) + "\n";
        result.text += std::to_string(id) + " ";
        // An empty name is left out, so the line is just the id and the text.
        if (!name.empty()) result.text += Quote(name) + " ";
        result.text += Quote(text) + "\n";
        at = c.At();
    }
    result.ok = true;
    return result;
}

DumpResult DumpFile(const std::filesystem::path& file, const std::filesystem::path* extractDir)
{
    DumpResult result;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        result.error = file.string() + ": cannot read the file";
        return result;
    }
    const Bytes bytes((std::istreambuf_iterator<char>(in)), {});
    // The extension must match exactly, including case.
    if (file.extension() == ".gsf") return DumpStringBytes(bytes);
    if (file.extension() == ".grf") return DumpResourceBytes(bytes, extractDir);
    result.error = file.string() + ": a resource file ends in .grf, a string file in .gsf";
    return result;
}

} // namespace tzres
