#include "app/updater/gUpdateReply.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/gResult.h"

namespace {

constexpr std::string_view kResultsStart = "Results:[";
constexpr std::string_view kResultsEnd = "%%]";
constexpr std::string_view kNewsStart = "News:[";
constexpr char16_t kMarkLittleEndian = 0xFEFF; // FF FE read low byte first
constexpr char16_t kMarkBigEndian = 0xFFFE;    // FE FF read low byte first
constexpr char16_t kItemEndUnit = 0x2525;      // "%%" on a unit boundary

// Bytes as characters, one to one.
std::u16string Latin1(std::string_view bytes)
{
    std::u16string text(bytes.size(), u'\0');
    std::transform(bytes.begin(), bytes.end(), text.begin(), [](char c) { return char16_t(uint8_t(c)); });
    return text;
}

int32_t ToString(std::u16string_view units, gCString* out)
{
    return out->SetUnits(units.data(), int32_t(units.size()));
}

struct Values {
    std::u16string upToDate;
    std::u16string latest;
    std::u16string url;
};

// The entries between "Results:[" and "%%]": split at every ',', each at its first ':'; keys compare
// upper-cased, the last of a key counts, nothing is trimmed.
void ReadEntries(std::string_view section, Values* values)
{
    size_t at = 0;
    for (;;) {
        const size_t comma = section.find(',', at);
        const std::string_view entry = section.substr(at, comma == std::string_view::npos ? section.npos : comma - at);
        const size_t colon = entry.find(':');
        std::string key(entry.substr(0, colon));
        for (char& c : key)
            if (c >= 'a' && c <= 'z') c = char(c - 32);
        const std::u16string value = colon == std::string_view::npos ? std::u16string() : Latin1(entry.substr(colon + 1));
        if (key == "UPTODATE")
            values->upToDate = value;
        else if (key == "LATESTVER")
            values->latest = value;
        else if (key == "UPDATEURL")
            values->url = value;
        if (comma == std::string_view::npos) break;
        at = comma + 1;
    }
}

// Where a news item lies in the body: its bytes without mark and end, and how they are text.
struct NewsItem {
    enum Kind : uint8_t { kNarrow, kLittleEndian, kBigEndian };
    size_t begin = 0;
    size_t end = 0;
    Kind kind = kNarrow;
};

// The news items from offset on. position is where reading stood after the text view: just behind
// its zero byte, or the end of the body when it has none, in which case no item is read.
int32_t FindNews(std::span<const uint8_t> body, size_t offset, size_t position, std::vector<NewsItem>* items)
{
    const size_t size = body.size();
    while (position < size) {
        // The view ends at a zero byte, so at least that byte and one more follow the offset.
        if (offset + 2 > size) return kResultReadWriteFailed;
        NewsItem item;
        const char16_t first = char16_t(body[offset] | body[offset + 1] << 8);
        size_t at = offset;
        bool ended = false;
        if (first == kMarkLittleEndian || first == kMarkBigEndian) {
            item.kind = first == kMarkBigEndian ? NewsItem::kBigEndian : NewsItem::kLittleEndian;
            item.begin = offset + 2;
            for (at = item.begin; at + 2 <= size; at += 2) {
                if (char16_t(body[at] | body[at + 1] << 8) == kItemEndUnit) {
                    item.end = at;
                    at += 2;
                    ended = true;
                    break;
                }
            }
        } else {
            // A zero byte adds nothing, so the closing "%%" is the last two non-zero bytes.
            item.begin = offset;
            uint8_t last = 0;
            for (; at < size; ++at) {
                const uint8_t byte = body[at];
                if (byte == 0) continue;
                if (byte == '%' && last == '%') {
                    item.end = at;
                    ++at;
                    ended = true;
                    break;
                }
                last = byte;
            }
        }
        // An item cut short by the end of the body has no byte after it to read.
        if (!ended || at >= size) return kResultReadWriteFailed;
        items->push_back(item);
        offset = at;
        position = at + 1;
        if (body[at] == ']') break;
    }
    return kResultSuccess;
}

// The item's text into scratch: 8-bit bytes one to one without zero bytes and without the first '%'
// of the closing "%%"; UTF-16 units in the mark's order.
void ItemText(std::span<const uint8_t> body, const NewsItem& item, std::u16string* scratch)
{
    scratch->clear();
    if (item.kind == NewsItem::kNarrow) {
        for (size_t at = item.begin; at < item.end; ++at)
            if (body[at] != 0) scratch->push_back(char16_t(body[at]));
        // The first '%' of the end mark is among the bytes before item.end.
        scratch->pop_back();
        return;
    }
    const bool swap = item.kind == NewsItem::kBigEndian;
    for (size_t at = item.begin; at < item.end; at += 2) {
        const auto unit = char16_t(body[at] | body[at + 1] << 8);
        scratch->push_back(swap ? char16_t(unit >> 8 | unit << 8) : unit);
    }
}

} // namespace

int32_t gParseUpdateReply(std::span<const uint8_t> body, gCArray<gCString>* results)
{
    if (!results) return kResultBadParameter;
    if (body.empty() || int64_t(body.size()) > kMaxUpdateReplyBytes) return kResultReadWriteFailed;
    try {
        const auto* bytes = reinterpret_cast<const char*>(body.data());
        const std::string_view whole(bytes, body.size());
        const size_t zero = whole.find('\0');
        const std::string_view view = whole.substr(0, zero);
        const size_t position = zero == std::string_view::npos ? body.size() : zero + 1;

        const size_t section = view.find(kResultsStart);
        if (section == std::string_view::npos) return kResultReadWriteFailed;
        const size_t start = section + kResultsStart.size();
        const size_t end = view.find(kResultsEnd, start);
        if (end == std::string_view::npos) return kResultReadWriteFailed;
        Values values;
        ReadEntries(view.substr(start, end - start), &values);
        if (values.upToDate.empty()) return kResultReadWriteFailed;

        const size_t news = view.find(kNewsStart);
        if (news == std::string_view::npos) return kResultReadWriteFailed;
        std::vector<NewsItem> items;
        if (int32_t rc = FindNews(body, news + kNewsStart.size(), position, &items)) return rc;

        gCArray<gCString> list;
        if (int32_t rc = list.SetCount(int32_t(items.size() + 2))) return rc;
        if (int32_t rc = ToString(values.latest + u", " + values.upToDate, &list[0])) return rc;
        if (int32_t rc = ToString(values.url, &list[1])) return rc;
        std::u16string scratch;
        for (size_t i = 0; i < items.size(); ++i) {
            ItemText(body, items[i], &scratch);
            if (int32_t rc = ToString(scratch, &list[int32_t(i + 2)])) return rc;
        }
        *results = std::move(list);
    } catch (const std::bad_alloc&) {
        return kResultNoMemory;
    }
    return kResultSuccess;
}
