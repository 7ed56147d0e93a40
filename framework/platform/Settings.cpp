/*
 * Turns one hive's values into a line-based text file and back, and runs each store operation as a
 * load, one change and a store. SettingsTable keys its entries by a folded key and name, so
 * lookups ignore letter case and separator style but keep the spelling first written. Format and
 * Parse escape tabs, line breaks and backslashes so that each value stays on one line.
 * FileSettings reads the hive file into a fresh table on every call, changes it and hands the
 * whole table to Store, which writes it beside the target and replaces the target. Real builds a
 * single FileSettings on its first call, rooted in the shell's data folder.
 */
#include "framework/platform/Settings.h"

#include <cstdio>
#include <filesystem>
#include <memory>

#include "framework/platform/FileHandles.h"
#include "framework/platform/Shell.h"

namespace platform {

namespace {

// First line of every settings file; lines after it are "type TAB key TAB name TAB data".
constexpr char kHeader[] = "Tintora settings 1";
constexpr char kHex[] = "0123456789abcdef";

// The backslash is doubled as well, so Unescape can undo the escapes: a tab becomes backslash-t,
// while a real backslash followed by t becomes three characters that read back as those same two
// characters.
std::string Escape(const std::string& s)
{
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out;
}

// A lone backslash at the end or an unknown escape makes this return false, and Parse then skips
// the whole line.
bool Unescape(const std::string& s, std::string* out)
{
    out->clear();
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            *out += s[i];
            continue;
        }
        if (++i == s.size()) return false;
        switch (s[i]) {
        case '\\': *out += '\\'; break;
        case 't': *out += '\t'; break;
        case 'n': *out += '\n'; break;
        case 'r': *out += '\r'; break;
        default: return false;
        }
    }
    return true;
}

// At most ten digits keeps v below 10^10, so the uint64_t cannot overflow before the limit check.
// No sign, spaces or empty text are accepted.
bool ParseUnsigned(const std::string& s, uint64_t limit, uint64_t* out)
{
    if (s.empty() || s.size() > 10) return false;
    uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + uint64_t(c - '0');
    }
    if (v > limit) return false;
    *out = v;
    return true;
}

// A string value is always unescaped text. Any other type is either "x" followed by hex or a
// signed decimal stored as 4 little-endian bytes. For example, "-5" gives magnitude 5, which is
// within the negative limit that admits -2147483648, then v = 0xFFFFFFFB and the bytes fb ff ff
// ff.
bool ParseData(uint32_t type, const std::string& text, std::vector<uint8_t>* data)
{
    data->clear();
    if (type == kSettingString) {
        std::string s;
        if (!Unescape(text, &s)) return false;
        data->assign(s.begin(), s.end());
        return true;
    }
    // Only lowercase digits are matched, and an odd digit count is refused. "x" on its own gives
    // empty data.
    if (!text.empty() && text[0] == 'x') { // raw bytes in hexadecimal
        if ((text.size() - 1) % 2 != 0) return false;
        for (size_t i = 1; i < text.size(); i += 2) {
            int hi = -1, lo = -1;
            for (int k = 0; k < 16; ++k) {
                if (text[i] == kHex[k]) hi = k;
                if (text[i + 1] == kHex[k]) lo = k;
            }
            if (hi < 0 || lo < 0) return false;
            data->push_back(uint8_t(hi * 16 + lo));
        }
        return true;
    }
    const bool negative = !text.empty() && text[0] == '-';
    uint64_t magnitude = 0;
    if (!ParseUnsigned(negative ? text.substr(1) : text, negative ? 0x80000000u : 0x7FFFFFFFu, &magnitude)) return false;
    const uint32_t v = negative ? uint32_t(0u - uint32_t(magnitude)) : uint32_t(magnitude);
    for (int i = 0; i < 4; ++i) data->push_back(uint8_t(v >> (8 * i)));
    return true;
}

// Only a number of exactly 4 bytes is written as signed decimal. Numbers of other sizes and
// unknown types fall back to the hex form, which ParseData reads back. For example, the bytes fb
// ff ff ff are written as -5.
std::string FormatData(const SettingValue& value)
{
    const std::vector<uint8_t>& d = value.data;
    if (value.type == kSettingString) return Escape(std::string(d.begin(), d.end()));
    if (value.type == kSettingNumber && d.size() == 4) {
        const uint32_t v = uint32_t(d[0]) | uint32_t(d[1]) << 8 | uint32_t(d[2]) << 16 | uint32_t(d[3]) << 24;
        return std::to_string(int32_t(v));
    }
    std::string out = "x";
    for (uint8_t b : d) {
        out += kHex[b >> 4];
        out += kHex[b & 15];
    }
    return out;
}

// Always returns at least one field, and n tabs give n+1 fields with empty ones kept. Escaped
// fields contain no raw tab, so a good line splits into exactly four.
std::vector<std::string> SplitTabs(const std::string& line)
{
    std::vector<std::string> fields(1);
    for (char c : line) {
        if (c == '\t') fields.emplace_back();
        else fields.back() += c;
    }
    return fields;
}

} // namespace

// Lowercases ASCII letters in the key, turns '/' into '\\', drops trailing separators, and
// lowercases the name. For example, "Soft/App/" with "Size" folds to "soft\\app", a tab, then
// "size".
std::string SettingsTable::Fold(const std::string& key, const std::string& name)
{
    auto fold = [](std::string s) {
        for (char& c : s) {
            if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
            if (c == '/') c = '\\';
        }
        return s;
    };
    std::string k = fold(key);
    while (!k.empty() && k.back() == '\\') k.pop_back();
    std::string n = name;
    for (char& c : n) {
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    }
    return k + '\t' + n;
}

const SettingValue* SettingsTable::Find(const std::string& key, const std::string& name) const
{
    auto it = values_.find(Fold(key, name));
    return it == values_.end() ? nullptr : &it->second.value;
}

void SettingsTable::Put(const std::string& key, const std::string& name, const SettingValue& value)
{
    // operator[] creates an empty Entry on first use, so only that first write records the
    // spelling. Later writes in another case change only the value.
    Entry& e = values_[Fold(key, name)];
    if (e.key.empty() && e.name.empty()) {
        e.key = key;
        e.name = name;
    }
    e.value = value;
}

size_t SettingsTable::Remove(const std::string& key, const std::string& name)
{
    return values_.erase(Fold(key, name));
}

size_t SettingsTable::RemoveKey(const std::string& key)
{
    // Folded entries read "key TAB name": the key itself ends at the tab, a key below it at a '\\'.
    std::string folded = Fold(key, "");
    // Drops the tab that Fold appended, leaving only the folded key. A key that is empty or made
    // only of separators removes nothing.
    folded.pop_back();
    if (folded.empty()) return 0;
    size_t removed = 0;
    // The map is sorted, so every entry starting with the folded key follows lower_bound. Sibling
    // keys such as "a\\bc", when removing "a\\b", share the prefix and are stepped over.
    for (auto it = values_.lower_bound(folded); it != values_.end() && it->first.starts_with(folded);) {
        const char next = it->first[folded.size()];
        if (next == '\t' || next == '\\') {
            it = values_.erase(it);
            ++removed;
        } else {
            ++it;
        }
    }
    return removed;
}

// Lines come out in folded order, and each line holds the type, the escaped key as first written,
// the escaped name and the data.
std::string SettingsTable::Format() const
{
    std::string out = std::string(kHeader) + "\n";
    for (const auto& [folded, e] : values_) {
        out += std::to_string(e.value.type) + "\t" + Escape(e.key) + "\t" + Escape(e.name) + "\t" + FormatData(e.value) + "\n";
    }
    return out;
}

// The table is cleared first, so a text without the exact header leaves it empty. An empty text
// returns false. A trailing CR is stripped so CRLF files read. Blank or short lines fail the
// four-field test and are skipped.
bool SettingsTable::Parse(const std::string& text)
{
    values_.clear();
    size_t start = 0;
    bool first = true;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (first) {
            first = false;
            if (line != kHeader) return false;
            continue;
        }
        const std::vector<std::string> f = SplitTabs(line);
        uint64_t type = 0;
        std::string key, name;
        SettingValue value;
        if (f.size() != 4 || !ParseUnsigned(f[0], 0xFFFFFFFFu, &type) || !Unescape(f[1], &key) ||
            !Unescape(f[2], &name) || !ParseData(uint32_t(type), f[3], &value.data)) {
            continue; // a damaged line costs only its own value
        }
        // Unknown type numbers are kept as they are. A second line for the same folded key and
        // name replaces the earlier value.
        value.type = uint32_t(type);
        Put(key, name, value);
    }
    return !first;
}

std::string FileSettings::PathOf(eSettingsHive hive) const
{
    // folder_ is joined without a separator, so it must end in '/', as Real's folder does. Any
    // hive other than user maps to the machine file.
    return folder_ + (hive == kHiveUser ? "user.settings" : "machine.settings");
}

int32_t FileSettings::Load(eSettingsHive hive, SettingsTable* table) const
{
    const std::string path = PathOf(hive);
    // Opened without waiting: a pipe named like the store would otherwise block until a writer came.
    std::FILE* file = OpenRegularFile(path, false);
    if (!file) {
        // No file yet is an empty store, as is one that cannot be opened; a folder or pipe in its
        // place is a failure, so nothing replaces it.
        std::error_code error;
        // status with an error code reports none when the status cannot be taken, and that case
        // also counts as an empty store.
        const std::filesystem::file_type type = std::filesystem::status(path, error).type();
        return type == std::filesystem::file_type::not_found || type == std::filesystem::file_type::regular ||
                       type == std::filesystem::file_type::none
                   ? 0
                   : kSettingsFailed;
    }
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> guard(file, std::fclose);
    const int64_t length = FileLength(file);
    if (length < 0) return kSettingsFailed;
    // An oversized file returns 0 with the table left as passed, so callers see an empty store.
    if (length > kMaxFileBytes) return 0;
    std::string text(size_t(length), '\0');
    if (length > 0 && std::fread(text.data(), 1, text.size(), file) != text.size()) return kSettingsFailed;
    (void)table->Parse(text);
    return 0;
}

int32_t FileSettings::Read(eSettingsHive hive, const std::string& key, const std::string& name, SettingValue* out)
{
    SettingsTable table;
    // Any read failure and an absent value both give kSettingsFailed, and out is written only on
    // success.
    if (folder_.empty() || Load(hive, &table) != 0) return kSettingsFailed;
    const SettingValue* v = table.Find(key, name);
    if (!v) return kSettingsFailed;
    *out = *v;
    return 0;
}

int32_t FileSettings::Write(eSettingsHive hive, const std::string& key, const std::string& name, const SettingValue& value)
{
    if (key.empty() || folder_.empty()) return kSettingsFailed;
    SettingsTable table;
    if (Load(hive, &table) != 0) return kSettingsFailed;
    table.Put(key, name, value);
    return Store(hive, table);
}

int32_t FileSettings::RemoveValue(eSettingsHive hive, const std::string& key, const std::string& name)
{
    if (folder_.empty()) return kSettingsFailed;
    SettingsTable table;
    if (Load(hive, &table) != 0) return kSettingsFailed;
    // The file is rewritten only when something was removed, so removing an absent value creates
    // no file.
    return table.Remove(key, name) ? Store(hive, table) : 0;
}

int32_t FileSettings::RemoveKey(eSettingsHive hive, const std::string& key)
{
    if (folder_.empty()) return kSettingsFailed;
    SettingsTable table;
    if (Load(hive, &table) != 0) return kSettingsFailed;
    return table.RemoveKey(key) ? Store(hive, table) : 0;
}

int32_t FileSettings::Store(eSettingsHive hive, const SettingsTable& table)
{
    const std::string text = table.Format();
    // The folder path is made on every store, so a data folder deleted while the program runs is
    // recreated.
    if (!Shell::Get().MakeFolderPath(folder_)) return kSettingsFailed;
    const std::string target = SaveTargetOf(PathOf(hive));
    FileBeside beside;
    std::FILE* file = beside.Create(target, -1);
    if (!file) return kSettingsFailed;
    bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    if (ok) ok = beside.ReplaceTarget(file, target);
    (void)std::fclose(file); // the data is on the disk before the rename, or there was none
    return ok ? 0 : kSettingsFailed;
}

// The function-local static is built once, on the first call. The folder is worked out only then,
// so a data home that appears later is not picked up.
Settings& Settings::Real()
{
    // The program's own folder in the user's data home; without one, the store lives nowhere and
    // every operation fails.
    static FileSettings settings([] {
        std::string base;
        if (!Shell::Get().AppDataFolder(&base)) return std::string();
        return base + "Quillmoor Labs/Tintora 2/";
    }());
    return settings;
}

} // namespace platform
