#include "devtools/stroke/CPenRecordFile.h"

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

} // namespace

bool ParsePenRecords(const std::string& text, std::vector<CPenStroke>* strokes, std::string* error)
{
    strokes->clear();
    CPenStroke current;
    std::istringstream in(text);
    std::string line;
    size_t lineNo = 0;
    double lastTime = 0.0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        if (line.find_first_not_of(" \t") == std::string::npos) {
            if (hash != std::string::npos) continue; // a comment line does not end the stroke
            if (!current.empty()) strokes->push_back(std::move(current));
            current.clear();
            continue;
        }
        double v[6] = {};
        const char* p = line.c_str();
        for (double& value : v)
            if (!NextNumber(p, &value)) return Fail(error, lineNo, "expected x y pressure tilt rotation time_ms");
        while (*p == ' ' || *p == '\t') ++p;
        if (*p != '\0') return Fail(error, lineNo, "more than six numbers");
        if (v[5] < 0.0 || v[5] > 4294967295.0) return Fail(error, lineNo, "time out of range");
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
        r.timeMs = uint32_t(v[5]);
        current.push_back(r);
    }
    if (!current.empty()) strokes->push_back(std::move(current));
    return true;
}

bool ReadPenRecords(const std::string& path, std::vector<CPenStroke>* strokes, std::string* error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        if (error) *error = "cannot open " + path;
        return false;
    }
    std::string text;
    char buffer[65536];
    while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
        text.append(buffer, size_t(file.gcount()));
        if (text.size() > kMaxRecordBytes) {
            if (error) *error = path + ": larger than a recording can be";
            return false;
        }
    }
    return ParsePenRecords(text, strokes, error);
}

} // namespace strokeharness
