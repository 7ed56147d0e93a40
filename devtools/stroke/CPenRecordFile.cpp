/*
 * Parses the pen-record text line by line. A blank line closes the current stroke and hands over
 * the set-up gathered for it. A line starting with a letter fills a CStrokeSetup before a stroke
 * starts. A numeric line becomes a CPenRecord after its values are range-checked and its time is
 * checked not to go back. ReadPenRecords reads the file in 64 KiB chunks up to a size cap and
 * passes the text to ParsePenRecords.
 */
#include "devtools/stroke/CPenRecordFile.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace strokeharness {

namespace {

// The next number of a line; false when there is none or it is not finite.
bool NextNumber(const char*& p, double* value)
{
    while (*p == ' ' || *p == '\t') ++p;
    if (*p == '\0') return false;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(p, &end);
    if (end == p || errno == ERANGE || !std::isfinite(v)) return false;
    // A number must be followed by whitespace or the end of the line, so "1.5x" or "1,2" is
    // rejected rather than read as 1.5 or 1.
    if (*end != '\0' && *end != ' ' && *end != '\t') return false;
    p = end;
    *value = v;
    return true;
}

bool Fail(std::string* error, size_t line, const char* what)
{
    if (error) *error = "line " + std::to_string(line) + ": " + what;
    return false;
}

// A set-up line ("tool oil", "colour FF2040C0", ...) read into setup; false with the reason.
bool ParseSetup(const std::string& line, CStrokeSetup* setup, const char** why)
{
    std::istringstream in(line);
    std::string word, a, b, rest;
    in >> word >> a >> b >> rest;
    // Base 10 reads a floating-point value. Any other base goes through strtoull: base 16 reads
    // the colour, and base 0 accepts a property id in 0x hex or in decimal.
    const auto number = [](const std::string& text, int base, double* out) {
        if (text.empty()) return false;
        char* end = nullptr;
        errno = 0;
        const double v = base == 10 ? std::strtod(text.c_str(), &end) : double(std::strtoull(text.c_str(), &end, base));
        if (*end != '\0' || errno == ERANGE || !std::isfinite(v)) return false;
        *out = v;
        return true;
    };
    double v = 0.0, id = 0.0;
    // All four words are read so that each form can reject extra words: b or rest must be empty
    // where the form takes fewer arguments.
    if (word == "tool" && !a.empty() && b.empty()) {
        setup->tool = a;
    } else if (word == "size" && b.empty() && number(a, 10, &v) && std::fabs(v) <= 1.0e7) {
        setup->hasSize = true;
        setup->size = float(v);
    } else if (word == "colour" && b.empty() && a.size() == 8 && number(a, 16, &v)) {
        setup->hasColour = true;
        setup->colour = uint32_t(v);
    } else if (word == "property" && rest.empty() && number(b, 10, &v) && std::fabs(v) <= 1.0e7 &&
               number(a, 0, &id) && id <= 4294967295.0) {
        setup->properties.emplace_back(uint32_t(id), float(v));
    } else {
        *why = "expected tool NAME, size S, colour AARRGGBB or property ID VALUE";
        return false;
    }
    return true;
}

} // namespace

bool ParsePenRecords(const std::string& text, std::vector<CPenStroke>* strokes, std::string* error,
                     std::vector<CStrokeSetup>* setups)
{
    strokes->clear();
    if (setups) setups->clear();
    CStrokeSetup setup;
    CPenStroke current;
    std::istringstream in(text);
    std::string line;
    size_t lineNo = 0;
    double lastTime = 0.0;
    while (std::getline(in, line)) {
        ++lineNo;
        // Dropping a trailing carriage return accepts files saved with CRLF line ends.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        if (line.find_first_not_of(" \t") == std::string::npos) {
            if (hash != std::string::npos) continue; // a comment line does not end the stroke
            if (!current.empty()) {
                strokes->push_back(std::move(current));
                // setups stays parallel to strokes: entry i holds only the set-up lines read since
                // the stroke before it.
                if (setups) setups->push_back(std::move(setup));
                setup = CStrokeSetup();
            }
            current.clear();
            continue;
        }
        const size_t first = line.find_first_not_of(" \t");
        // A line whose first non-blank character is a letter is a set-up line. Anything else,
        // including a sign or a dot, goes to the sample parser.
        if (std::isalpha(static_cast<unsigned char>(line[first]))) {
            const char* why = nullptr;
            if (!current.empty()) return Fail(error, lineNo, "a set-up line inside a stroke");
            if (!ParseSetup(line, &setup, &why)) return Fail(error, lineNo, why);
            continue;
        }
        double v[6] = {};
        const char* p = line.c_str();
        for (double& value : v)
            if (!NextNumber(p, &value)) return Fail(error, lineNo, "expected x y pressure tilt rotation time_ms");
        while (*p == ' ' || *p == '\t') ++p;
        if (*p != '\0') return Fail(error, lineNo, "more than six numbers");
        if (v[5] < 0.0 || v[5] > 4294967295.0) return Fail(error, lineNo, "time out of range");
        // lastTime is never reset between strokes, so a later stroke may not start before the
        // previous one's last time.
        if (v[5] < lastTime) return Fail(error, lineNo, "time goes back");
        lastTime = v[5];
        for (int32_t i = 0; i < 5; ++i)
            if (std::fabs(v[i]) > 1.0e7) return Fail(error, lineNo, "value out of range");
        CPenRecord r;
        r.sample.x = float(v[0]);
        r.sample.y = float(v[1]);
        r.sample.pressure = float(v[2]);
        r.sample.tilt = float(v[3]);
        r.sample.rotation = float(v[4]);
        r.sample.fromTablet = 1;
        // The time was checked to lie in 0..4294967295, so the cast cannot overflow. Fractions are
        // truncated: 12.9 ms becomes 12.
        r.timeMs = uint32_t(v[5]);
        current.push_back(r);
    }
    // The last stroke needs no blank line after it. Set-up lines that follow the last stroke are
    // dropped, because no stroke takes them.
    if (!current.empty()) {
        strokes->push_back(std::move(current));
        if (setups) setups->push_back(std::move(setup));
    }
    return true;
}

bool ReadPenRecords(const std::string& path, std::vector<CPenStroke>* strokes, std::string* error,
                    std::vector<CStrokeSetup>* setups)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        if (error) *error = "cannot open " + path;
        return false;
    }
    std::string text;
    char buffer[65536];
    // read fails on the last partial chunk, but gcount still holds its bytes, which is why the
    // second test is needed.
    while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
        text.append(buffer, size_t(file.gcount()));
        // The cap is checked after each chunk, so reading stops soon after it is passed instead of
        // loading all of an oversized file.
        if (text.size() > kMaxRecordBytes) {
            if (error) *error = path + ": larger than a recording can be";
            return false;
        }
    }
    return ParsePenRecords(text, strokes, error, setups);
}

} // namespace strokeharness
