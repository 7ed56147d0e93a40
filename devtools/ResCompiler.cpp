/*
 * Compiles two text source forms into one binary resource stream. In resource sources a header
 * line of the form <type> <id> "<name>" opens a resource and the field lines after it fill that
 * resource; string sources hold one id-and-text entry per line. Both forms are split into tokens
 * line by line, and any problem throws a SourceError carrying its line, which CompileCatching
 * turns into a "<source>:<line>: <what>" message in place of output. ResourceCompiler keeps the
 * open resource as a Pending and encodes it into a Record when the next header or the end of the
 * source arrives. It then checks references between the records and writes each one as type, size
 * and payload.
 */
#include "devtools/ResCompiler.h"

#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <tuple>

#include "devtools/ResSourceText.h"
#include "framework/core/gFourCC.h"

namespace tzres {

namespace {

// Carries a source failure up to CompileCatching; line counts from 1.
struct SourceError {
    int line = 0;
    std::string message;
};

// Every validation failure goes through here, so nothing after a Fail call on the same path runs.
[[noreturn]] void Fail(int line, std::string message) { throw SourceError{line, std::move(message)}; }

// getline drops each newline. A last line without one is still kept, and a trailing newline adds
// no empty line.
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

// Hands every line of a source that holds tokens to visit(tokens, lineNumber); a line that cannot be
// split into tokens fails the source.
template <class Visit>
void ForEachTokenLine(const std::string& text, Visit visit)
{
    const std::vector<std::string> lines = SplitLines(text);
    std::vector<Token> tokens;
    for (size_t i = 0; i < lines.size(); ++i) {
        // Line numbers count blank lines too, so messages point at the real source line. Lines
        // that yield no tokens are passed over.
        const int line = int(i) + 1;
        std::string error;
        if (!Tokenize(lines[i], tokens, error)) Fail(line, error);
        if (!tokens.empty()) visit(tokens, line);
    }
}

// Quoted tokens are shown quoted again and bare words as they stand, for the "found ..." part of
// messages.
std::string Describe(const Token& token) { return token.quoted ? Quote(token.text) : token.word; }

// Expects exactly the given shape of tokens after the keyword: 'w' a bare word, 'q' a quoted text.
void ExpectShape(const std::vector<Token>& tokens, const char* shape, int line, const char* usage)
{
    // n counts the shape letters, and token n + 1 must exist and be quoted exactly when the letter
    // is 'q'. For example, shape "wq" against imag 5 "x": tokens[1] is bare, tokens[2] is quoted,
    // n ends at 2, and the size must then be 3.
    size_t n = 0;
    for (const char* s = shape; *s; ++s, ++n) {
        if (n + 1 >= tokens.size() || tokens[n + 1].quoted != (*s == 'q'))
            Fail(line, std::string("expected: ") + usage);
    }
    // Reached only when every expected token is present, so a size other than n + 1 means extra
    // tokens, and tokens[n + 1] is the first of them.
    if (tokens.size() != n + 1) Fail(line, std::string("expected: ") + usage + " (found " + Describe(tokens[n + 1]) + ")");
}

// IntWord, ColourWord and NumberWord each parse one bare word or fail the line, naming the word
// they could not parse.
int32_t IntWord(const Token& token, int line, const char* what)
{
    int32_t value = 0;
    if (!ParseInt32(token.word, value)) Fail(line, std::string(what) + " is not a 32-bit integer: " + token.word);
    return value;
}

uint32_t ColourWord(const Token& token, int line)
{
    uint32_t colour = 0;
    if (!ParseUInt32(token.word, colour)) Fail(line, "the colour is not a 32-bit value: " + token.word);
    return colour;
}

float NumberWord(const Token& token, int line)
{
    float value = 0;
    if (!ParseFloat(token.word, value)) Fail(line, "not a number: " + token.word);
    return value;
}

void CheckLine(std::u16string_view text, int line, const char* what)
{
    if (!IsLineText(text))
        Fail(line, std::string(what) + " holds a character a line cannot carry (NUL, CR, LF or a byte-order mark)");
}

// Reads the whole file as bytes. Its caller checks is_regular_file first.
Bytes ReadFileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// A resource while its field lines are read.
struct Pending {
    uint32_t type = 0;
    int32_t id = 0;
    std::u16string name;
    int line = 0;
    DataKind kind = DataKind::kUnknown;

    // Only the members for the resource's kind are filled. The optionals tell a field given once
    // from one never given, so repeated and missing lines can both be reported.
    std::optional<Bytes> blob;
    std::optional<int32_t> exclusive;
    // Each image name with its line, so CrossCheck can point at the line that names it.
    std::vector<std::pair<std::u16string, int>> images;
    std::optional<int32_t> flags;
    // Text-list items already encoded, in source order; itemCount counts them.
    Bytes items;
    int32_t itemCount = 0;
    std::optional<std::u16string> text;
    // Gradient points as (colour, position) pairs, each position already checked to lie from 0 to
    // 1.
    std::vector<std::pair<uint32_t, float>> points;
    // Widget chunks already encoded as code and payload, in source order.
    Bytes chunks;
    // The name, type and line of each child from hier chunks, for CrossCheck to find among the
    // records.
    std::vector<std::tuple<std::u16string, uint32_t, int>> children;
};

// A finished resource, with its payload encoded in data. The image and child references are kept
// so CrossCheck can check them.
struct Record {
    uint32_t type = 0;
    int32_t id = 0;
    std::u16string name;
    int line = 0;
    Bytes data;
    std::vector<std::pair<std::u16string, int>> images;
    std::vector<std::tuple<std::u16string, uint32_t, int>> children;
};

// Run leaves records_, inputs_ and the version set, so each compile in this file builds a fresh
// instance.
class ResourceCompiler {
public:
    explicit ResourceCompiler(std::filesystem::path baseDir) : baseDir_(std::move(baseDir)) {}

    Bytes Run(const std::string& text, std::vector<std::filesystem::path>& inputs)
    {
        ForEachTokenLine(text, [&](const std::vector<Token>& tokens, int line) {
            if (tokens[0].quoted) Fail(line, "a line starts with a keyword, not a quoted text");
            const std::string& keyword = tokens[0].word;
            // A keyword that is a known resource type opens a new resource in three cases: the
            // line has header shape, no resource is open, or the keyword is not a field of the
            // open resource. Otherwise the line is a field of the open resource. So a widget chunk
            // code that is also a resource type stays a chunk unless its line has header shape.
            uint32_t type = 0;
            if (keyword == "version") {
                Version(tokens, line);
            } else if (ParseFourCC(keyword, type) && KindOfType(type) != DataKind::kUnknown &&
                       (HeaderShaped(tokens) || !current_ || !IsFieldOf(*current_, keyword))) {
                // Finish runs before Start, so the previous resource is checked and stored before
                // current_ is replaced.
                Finish();
                Start(type, tokens, line);
            } else if (current_) {
                Field(tokens, line);
            } else {
                Fail(line, "unknown resource type " + keyword);
            }
        });
        // The last resource has no header after it, so it is finished here. CrossCheck runs only
        // once every record exists, because references may point forward.
        Finish();
        CrossCheck();
        inputs = inputs_;
        return Write();
    }

private:
    // "<type> <id> "<name>"": a field line never has this shape.
    static bool HeaderShaped(const std::vector<Token>& tokens)
    {
        // For example, imag 5 "logo" has this shape: three tokens, the middle one bare and the
        // last one quoted.
        return tokens.size() == 3 && !tokens[1].quoted && tokens[2].quoted;
    }

    static bool IsFieldOf(const Pending& p, const std::string& key)
    {
        uint32_t code = 0;
        switch (p.kind) {
        case DataKind::kBlob: return key == "file";
        case DataKind::kImageList: return key == "exclusive" || key == "image";
        case DataKind::kTextList: return key == "flags" || key == "item";
        case DataKind::kText: return key == "text";
        case DataKind::kGradient: return key == "point";
        // A widget's fields are chunk codes. A code counts as a field when the reader knows a
        // payload for it under this widget type.
        case DataKind::kWidget: return ParseFourCC(key, code) && PayloadOfWidgetChunk(p.type, code) != WidgetPayload::kUnknown;
        case DataKind::kUnknown: return false;
        }
        return false;
    }

    void Version(const std::vector<Token>& tokens, int line)
    {
        // The version may appear only once and only before any resource, because it decides how
        // text-list items are read.
        if (versionLine_) Fail(line, "the version is already set on line " + std::to_string(versionLine_));
        if (current_ || !records_.empty()) Fail(line, "the version comes before the first resource");
        ExpectShape(tokens, "w", line, "version 1|2|3");
        version_ = IntWord(tokens[1], line, "the version");
        if (version_ < 1 || version_ > 3) Fail(line, "the version must be 1, 2 or 3");
        versionLine_ = line;
    }

    void Start(uint32_t type, const std::vector<Token>& tokens, int line)
    {
        ExpectShape(tokens, "wq", line, "<type> <id> \"<name>\"");
        Pending p;
        p.type = type;
        p.kind = KindOfType(type);
        p.id = IntWord(tokens[1], line, "the id");
        p.name = tokens[2].text;
        p.line = line;
        // The name may be empty; the duplicate-name check in Finish passes over empty names.
        CheckLine(p.name, line, "the name");
        current_ = std::move(p);
    }

    void Field(const std::vector<Token>& tokens, int line)
    {
        Pending& p = *current_;
        const std::string& key = tokens[0].word;
        switch (p.kind) {
        case DataKind::kBlob: {
            if (key != "file") Fail(line, "unknown field " + key + " (expected file)");
            if (p.blob) Fail(line, "the file is already given");
            ExpectShape(tokens, "q", line, "file \"<path>\"");
            // File paths are taken relative to baseDir_, which CompileSourceFile sets to the
            // source's own folder.
            const std::filesystem::path path = baseDir_ / std::filesystem::path(Utf16ToUtf8(tokens[1].text));
            if (!std::filesystem::is_regular_file(path)) Fail(line, "cannot read the file " + path.string());
            Bytes data = ReadFileBytes(path);
            // CheckBlob returns the reason a file does not suit this type, or an empty string when
            // it does.
            if (const std::string why = CheckBlob(p.type, data); !why.empty()) Fail(line, path.string() + ": " + why);
            // A file is recorded as an input only after its checks pass, and Run hands the list to
            // the caller.
            inputs_.push_back(path);
            p.blob = std::move(data);
            break;
        }
        case DataKind::kImageList:
            if (key == "exclusive") {
                if (p.exclusive) Fail(line, "exclusive is already given");
                // exclusive must come before the first image; when it is absent, Finish writes 1.
                if (!p.images.empty()) Fail(line, "exclusive comes before the images");
                ExpectShape(tokens, "w", line, "exclusive 0|1");
                p.exclusive = IntWord(tokens[1], line, "exclusive");
            } else if (key == "image") {
                ExpectShape(tokens, "q", line, "image \"<name of an imag resource>\"");
                CheckLine(tokens[1].text, line, "the image name");
                if (tokens[1].text.empty()) Fail(line, "an image list entry needs a name");
                p.images.emplace_back(tokens[1].text, line);
            } else {
                Fail(line, "unknown field " + key + " (expected exclusive or image)");
            }
            break;
        case DataKind::kTextList:
            if (key == "flags") {
                if (p.flags) Fail(line, "flags is already given");
                // flags must come before the first item; when it is absent, Finish writes 0.
                if (p.itemCount) Fail(line, "flags comes before the items");
                ExpectShape(tokens, "w", line, "flags <integer>");
                p.flags = IntWord(tokens[1], line, "flags");
            } else if (key == "item") {
                TextListItem(p, tokens, line);
            } else {
                Fail(line, "unknown field " + key + " (expected flags or item)");
            }
            break;
        case DataKind::kText:
            if (key != "text") Fail(line, "unknown field " + key + " (expected text)");
            if (p.text) Fail(line, "the text is already given");
            ExpectShape(tokens, "q", line, "text \"<text>\"");
            CheckLine(tokens[1].text, line, "the text");
            p.text = tokens[1].text;
            break;
        case DataKind::kGradient: {
            if (key != "point") Fail(line, "unknown field " + key + " (expected point)");
            ExpectShape(tokens, "ww", line, "point 0xAARRGGBB <position 0 to 1>");
            uint32_t colour = 0;
            float position = 0;
            if (!ParseUInt32(tokens[1].word, colour)) Fail(line, "the colour is not a 32-bit value: " + tokens[1].word);
            if (!ParseFloat(tokens[2].word, position)) Fail(line, "the position is not a number: " + tokens[2].word);
            // The negated test also refuses NaN, because NaN fails both comparisons.
            if (!(position >= 0.0f && position <= 1.0f)) Fail(line, "the position must be from 0 to 1");
            p.points.emplace_back(colour, position);
            break;
        }
        case DataKind::kWidget: WidgetChunk(p, tokens, line); break;
        // Run opens resources only when their kind is known, so this case is a guard.
        case DataKind::kUnknown: Fail(line, "unknown resource type");
        }
    }

    // The item layout follows the version line. Version 1 stores the text; version 2 stores the
    // text, then an id; version 3 stores a text id and a part of 0 or more.
    void TextListItem(Pending& p, const std::vector<Token>& tokens, int line)
    {
        if (version_ == 1) {
            ExpectShape(tokens, "q", line, "item \"<text>\" (text lists of version 1)");
            CheckLine(tokens[1].text, line, "the item text");
            PutLine(p.items, tokens[1].text);
        } else if (version_ == 2) {
            ExpectShape(tokens, "qw", line, "item \"<text>\" <id> (text lists of version 2)");
            CheckLine(tokens[1].text, line, "the item text");
            PutLine(p.items, tokens[1].text);
            PutI32(p.items, IntWord(tokens[2], line, "the item id"));
        } else {
            ExpectShape(tokens, "ww", line, "item <text id> <part> (text lists of version 3)");
            uint32_t textId = 0;
            if (!ParseUInt32(tokens[1].word, textId)) Fail(line, "the text id is not a 32-bit value: " + tokens[1].word);
            const int32_t part = IntWord(tokens[2], line, "the part");
            if (part < 0) Fail(line, "the part must be 0 or more");
            PutU32(p.items, textId);
            PutI32(p.items, part);
        }
        ++p.itemCount;
    }

    void WidgetChunk(Pending& p, const std::vector<Token>& tokens, int line)
    {
        uint32_t code = 0;
        // A code the reader does not take for this widget type gives kUnknown, which fails below.
        const WidgetPayload payload =
            ParseFourCC(tokens[0].word, code) ? PayloadOfWidgetChunk(p.type, code) : WidgetPayload::kUnknown;
        Bytes& out = p.chunks;
        switch (payload) {
        case WidgetPayload::kInt:
            ExpectShape(tokens, "w", line, "<code> <integer>");
            PutU32(out, code);
            PutI32(out, IntWord(tokens[1], line, "the value"));
            break;
        case WidgetPayload::kFloat:
            ExpectShape(tokens, "w", line, "<code> <number>");
            PutU32(out, code);
            PutF32(out, NumberWord(tokens[1], line));
            break;
        case WidgetPayload::kTextId:
            ExpectShape(tokens, "ww", line, "tex+ <text id> <part>");
            PutU32(out, code);
            PutI32(out, IntWord(tokens[1], line, "the text id"));
            PutI32(out, IntWord(tokens[2], line, "the part"));
            break;
        case WidgetPayload::kColour:
            ExpectShape(tokens, "w", line, "<code> <0xAARRGGBB>");
            PutU32(out, code);
            PutU32(out, ColourWord(tokens[1], line));
            break;
        case WidgetPayload::kUserValue: {
            ExpectShape(tokens, "q", line, "usrd \"<index>|real|<number>\" or \"<index>|int|<integer>\"");
            if (const std::string why = CheckUserValue(tokens[1].text); !why.empty()) Fail(line, why);
            PutU32(out, code);
            PutWidgetString(out, tokens[1].text);
            break;
        }
        case WidgetPayload::kText:
        case WidgetPayload::kCursor: {
            ExpectShape(tokens, "q", line, payload == WidgetPayload::kCursor ? "curs \"<widget name>|<x>,<y>\"" : "<code> \"<text>\"");
            // PutWidgetString ends each string with a zero unit, and a NUL inside the text is
            // refused.
            if (tokens[1].text.find(u'\0') != std::u16string::npos) Fail(line, "a stored text cannot hold NUL");
            if (payload == WidgetPayload::kCursor)
                if (const std::string why = CheckCursorText(tokens[1].text); !why.empty()) Fail(line, why);
            PutU32(out, code);
            PutWidgetString(out, tokens[1].text);
            break;
        }
        case WidgetPayload::kEffect: EffectItem(out, code, tokens, line); break;
        case WidgetPayload::kHierarchy: {
            // After the code, tokens come in (name, type) pairs, so the size must be odd and at
            // least 3. For example, 5 tokens give (5 - 1) / 2 = 2 children.
            if (tokens.size() < 3 || tokens.size() % 2 == 0)
                Fail(line, "expected: hier \"<child name>\" <child type> ...");
            PutU32(out, code);
            PutI32(out, int32_t((tokens.size() - 1) / 2));
            for (size_t i = 1; i < tokens.size(); i += 2) {
                uint32_t childType = 0;
                if (!tokens[i].quoted || tokens[i + 1].quoted)
                    Fail(line, "expected: hier \"<child name>\" <child type> ...");
                if (tokens[i].text.empty()) Fail(line, "a child needs a name");
                if (tokens[i].text.find(u'\0') != std::u16string::npos) Fail(line, "a child name cannot hold NUL");
                if (!ParseFourCC(tokens[i + 1].word, childType) || !IsWidgetType(childType))
                    Fail(line, "the widget factory cannot make a child of type " + tokens[i + 1].word);
                PutWidgetString(out, tokens[i].text);
                PutU32(out, childType);
                p.children.emplace_back(tokens[i].text, childType, line);
            }
            break;
        }
        case WidgetPayload::kUnknown:
            // txtr gets its own message before the general one.
            if (code == gFourCC("txtr")) Fail(line, "no widget reader takes the texture item txtr");
            Fail(line, "the widget reader does not know the chunk " + tokens[0].word + " (in a " + FourCCText(p.type) + " record)");
        }
    }

    // "<code> <name> <values> ..." in the stored order of the item's fields.
    static void EffectItem(Bytes& out, uint32_t code, const std::vector<Token>& tokens, int line)
    {
        const std::string usage = "expected: " + EffectUsage(code);
        // at walks the tokens after the code. next() takes one bare word, or fails naming what it
        // found or noting that the line ended.
        size_t at = 1;
        auto next = [&]() -> const Token& {
            if (at >= tokens.size() || tokens[at].quoted)
                Fail(line, usage + (at < tokens.size() ? " (found " + Describe(tokens[at]) + ")" : ""));
            return tokens[at++];
        };
        PutU32(out, code);
        for (const EffectField& field : EffectFieldsOf(code)) {
            // A points field takes a run of zero or more groups, each the field's name, a colour
            // and a number. The count is written before the points, so they are gathered in a
            // separate buffer first; two groups give count 2 followed by two colour-float pairs.
            if (field.kind == EffectField::kPoints) {
                Bytes points;
                int32_t count = 0;
                while (at < tokens.size() && !tokens[at].quoted && tokens[at].word == field.name) {
                    ++at;
                    PutU32(points, ColourWord(next(), line));
                    PutF32(points, NumberWord(next(), line));
                    ++count;
                }
                PutI32(out, count);
                out.insert(out.end(), points.begin(), points.end());
                continue;
            }
            // Every other field needs its name word first, then field.values values of the field's
            // kind.
            const Token& name = next();
            if (name.word != field.name) Fail(line, usage + " (found " + name.word + ")");
            for (int i = 0; i < field.values; ++i) {
                const Token& value = next();
                switch (field.kind) {
                case EffectField::kInt: {
                    const int32_t v = IntWord(value, line, field.name);
                    if (std::string_view(field.name) == "layer" && (v < 0 || v >= kEffectLayers))
                        Fail(line, "the layer must be 0 to 3");
                    PutI32(out, v);
                    break;
                }
                case EffectField::kColour: PutU32(out, ColourWord(value, line)); break;
                case EffectField::kFloat: PutF32(out, NumberWord(value, line)); break;
                case EffectField::kPoints: break;
                }
            }
        }
        // Any tokens left after the last field fail the line.
        if (at != tokens.size()) Fail(line, usage + " (found " + Describe(tokens[at]) + ")");
    }

    // Widget strings: the text, one extra unit that the reader drops, and a zero unit.
    static void PutWidgetString(Bytes& out, std::u16string_view text)
    {
        // For example, "ab" is written as a, b, a space and a zero unit: four units in all.
        PutUtf16(out, text);
        PutUtf16(out, u" ");
        PutUtf16(out, std::u16string_view(u"\0", 1));
    }

    void Finish()
    {
        // With no resource open (at the start of the source, or when Run's final call finds
        // nothing), records_ is left as it is.
        if (!current_) return;
        Pending p = std::move(*current_);
        current_.reset();
        // Ids and non-empty names must each be unique within one type; the same id under different
        // types is allowed.
        for (const Record& r : records_) {
            if (r.type == p.type && r.id == p.id)
                Fail(p.line, "the id " + std::to_string(p.id) + " is already used by the " + FourCCText(p.type) +
                                 " on line " + std::to_string(r.line));
            if (r.type == p.type && !p.name.empty() && r.name == p.name)
                Fail(p.line, "the name " + Quote(p.name) + " is already used by the " + FourCCText(p.type) +
                                 " on line " + std::to_string(r.line));
        }
        Record r;
        r.type = p.type;
        r.id = p.id;
        r.name = p.name;
        r.line = p.line;
        switch (p.kind) {
        case DataKind::kBlob:
            if (!p.blob) Fail(p.line, "the resource needs a file line");
            // A blob is stored as its size, then the file's bytes.
            PutI32(r.data, int32_t(p.blob->size()));
            r.data.insert(r.data.end(), p.blob->begin(), p.blob->end());
            break;
        case DataKind::kImageList:
            // For example, an image list with no exclusive line and two images writes 1, then 2,
            // then the two name lines.
            PutI32(r.data, p.exclusive.value_or(1));
            PutI32(r.data, int32_t(p.images.size()));
            for (const auto& [name, line] : p.images) PutLine(r.data, name);
            r.images = p.images;
            break;
        case DataKind::kTextList:
            // A text list is stored as flags, item count, then the encoded items.
            PutI32(r.data, p.flags.value_or(0));
            PutI32(r.data, p.itemCount);
            r.data.insert(r.data.end(), p.items.begin(), p.items.end());
            break;
        case DataKind::kText:
            if (!p.text) Fail(p.line, "the resource needs a text line");
            // A text is stored as the UTF-16 text and a zero unit, without the extra unit that
            // PutWidgetString adds.
            PutUtf16(r.data, *p.text);
            PutUtf16(r.data, std::u16string_view(u"\0", 1));
            break;
        case DataKind::kGradient:
            // A gradient is stored as the point count, then each colour and position in source
            // order.
            PutI32(r.data, int32_t(p.points.size()));
            for (const auto& [colour, position] : p.points) {
                PutU32(r.data, colour);
                PutF32(r.data, position);
            }
            break;
        case DataKind::kWidget:
            // The reader parses a chunk only when data follows its code, so an empty block fails.
            if (p.chunks.empty()) Fail(p.line, "a widget needs at least one chunk");
            // The size written is the byte length of the chunk block, not a count of chunks.
            PutI32(r.data, int32_t(p.chunks.size()));
            r.data.insert(r.data.end(), p.chunks.begin(), p.chunks.end());
            r.children = p.children;
            break;
        case DataKind::kUnknown: break;
        }
        records_.push_back(std::move(r));
    }

    // References between the resources of the file.
    void CrossCheck()
    {
        std::map<std::u16string, std::pair<uint32_t, int>> listKind; // image name -> list type, line
        for (const Record& r : records_) {
            for (const auto& [name, line] : r.images) {
                // Each image-list entry must name an imag resource in this file. An image may be
                // named by lists of one type only, and the first list that names it sets that
                // type.
                if (!Find(kResTypeImage, name))
                    Fail(line, "no imag resource named " + Quote(name) + " in this file");
                auto [it, added] = listKind.emplace(name, std::make_pair(r.type, line));
                if (!added && it->second.first != r.type)
                    Fail(line, "the image " + Quote(name) + " is used by both 32-bit and 8-bit lists (line " +
                                   std::to_string(it->second.second) + ")");
            }
            // Each hier child must exist in this file with the named type.
            for (const auto& [name, type, line] : r.children)
                if (!Find(type, name))
                    Fail(line, "no " + FourCCText(type) + " resource named " + Quote(name) + " in this file");
        }
    }

    // A linear search over records_. Finish keeps non-empty names unique per type, so at most one
    // record matches.
    const Record* Find(uint32_t type, const std::u16string& name) const
    {
        for (const Record& r : records_)
            if (r.type == type && r.name == name) return &r;
        return nullptr;
    }

    Bytes Write() const
    {
        Bytes out;
        // The version record is written only when a version line was given; otherwise version_
        // stays at its default of 1.
        if (versionLine_) {
            PutU32(out, kResTypeVersion);
            PutI32(out, kResVersionRecordSize);
            PutI32(out, version_);
        }
        for (const Record& r : records_) {
            Bytes record;
            // Each payload is id, name line, then the kind's data. The outer header is the type
            // and the payload size.
            PutI32(record, r.id);
            PutLine(record, r.name);
            record.insert(record.end(), r.data.begin(), r.data.end());
            // The 8 covers the type and size words. The check keeps the whole stream, and so every
            // size cast to int32_t below, within INT32_MAX.
            if (out.size() + 8 + record.size() > size_t(INT32_MAX)) Fail(r.line, "the resource file grows past 2 GB");
            PutU32(out, r.type);
            PutI32(out, int32_t(record.size()));
            out.insert(out.end(), record.begin(), record.end());
        }
        return out;
    }

    std::filesystem::path baseDir_;
    int32_t version_ = 1;
    int versionLine_ = 0;
    std::optional<Pending> current_;
    std::vector<Record> records_;
    std::vector<std::filesystem::path> inputs_;
};

// Each line is <id> "<text>" or <id> "<name>" "<text>", and a two-token line stores an empty name.
Bytes CompileStrings(const std::string& text)
{
    Bytes out;
    std::map<uint32_t, int> seen;
    ForEachTokenLine(text, [&](const std::vector<Token>& tokens, int line) {
        const char* usage = "<id> \"<text>\" or <id> \"<name>\" \"<text>\"";
        if (tokens[0].quoted || tokens.size() < 2 || tokens.size() > 3 || !tokens[1].quoted ||
            (tokens.size() == 3 && !tokens[2].quoted))
            Fail(line, std::string("expected: ") + usage);
        uint32_t id = 0;
        if (!ParseUInt32(tokens[0].word, id)) Fail(line, "the id is not a 32-bit value: " + tokens[0].word);
        const std::u16string name = tokens.size() == 3 ? tokens[1].text : std::u16string();
        const std::u16string& body = tokens.back().text;
        CheckLine(name, line, "the name");
        CheckLine(body, line, "the text");
        if (id == kProductTextId)
            for (char16_t u : body)
                if (u < 0x20 || u > 0x7E) Fail(line, "the product text is written into painting files: plain ASCII only");
        // Ids must be unique; the map keeps the first line so the message can name it.
        if (auto [it, added] = seen.emplace(id, line); !added)
            Fail(line, "the id " + std::to_string(id) + " is already given on line " + std::to_string(it->second));
        // Each entry is the id, a 0 word, the name line and the text line.
        PutU32(out, id);
        PutI32(out, 0);
        PutLine(out, name);
        PutLine(out, body);
    });
    return out;
}

// Runs compile(result) and turns a source error into the message "<source>:<line>: <what>".
template <class Compile>
CompileResult CompileCatching(const std::string& sourceName, Compile compile)
{
    // ok is set only when compile returns without throwing. Only SourceError is caught here; other
    // exceptions reach the caller.
    CompileResult result;
    try {
        compile(result);
        result.ok = true;
    } catch (const SourceError& e) {
        result.error = sourceName + ":" + std::to_string(e.line) + ": " + e.message;
    }
    return result;
}

} // namespace

CompileResult CompileResourceSource(const std::string& text, const std::string& sourceName,
                                    const std::filesystem::path& baseDir)
{
    // Each call builds a fresh compiler, so no state carries over between sources.
    return CompileCatching(sourceName, [&](CompileResult& result) {
        ResourceCompiler compiler(baseDir);
        result.bytes = compiler.Run(text, result.inputs);
    });
}

CompileResult CompileStringSource(const std::string& text, const std::string& sourceName)
{
    return CompileCatching(sourceName, [&](CompileResult& result) { result.bytes = CompileStrings(text); });
}

CompileResult CompileSourceFile(const std::filesystem::path& source)
{
    // A source that cannot be opened is reported without a line number.
    std::ifstream in(source, std::ios::binary);
    if (!in) {
        CompileResult failed;
        failed.error = source.string() + ": cannot read the source";
        return failed;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    const std::string name = source.filename().string();
    // The suffix is matched on the file name alone: ui.res.txt is a resource source, while ui.txt
    // is refused.
    auto endsWith = [&](const char* suffix) {
        const std::string s(suffix);
        return name.size() >= s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0;
    };
    if (endsWith(".str.txt")) return CompileStringSource(text, source.string());
    // Resource sources resolve their file paths from the folder they sit in.
    if (endsWith(".res.txt")) return CompileResourceSource(text, source.string(), source.parent_path());
    CompileResult failed;
    failed.error = source.string() + ": a source is named *.res.txt or *.str.txt";
    return failed;
}

} // namespace tzres
