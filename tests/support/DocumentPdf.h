#pragma once
// Reads back what a test needs of a one-page PDF as printing writes it (plain objects, deflated
// streams): the page count, the page size in points, the picture's size and pixels, and the drawing
// commands of the page.
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace tztest {

struct PdfFacts {
    bool isPdf = false;
    int pages = 0;
    double mediaWidth = 0;
    double mediaHeight = 0;
    int imageWidth = 0;
    int imageHeight = 0;
    std::vector<uint8_t> imagePixels; // 3 bytes a pixel (R, G, B), rows top to bottom
    std::string drawing;              // every other stream, inflated, one after another
};

inline std::vector<uint8_t> Inflate(const std::string& data)
{
    std::vector<uint8_t> out;
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return out;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = uInt(data.size());
    uint8_t buffer[16384];
    int rc = Z_OK;
    while (rc == Z_OK) {
        z.next_out = buffer;
        z.avail_out = sizeof buffer;
        rc = inflate(&z, Z_NO_FLUSH);
        out.insert(out.end(), buffer, buffer + (sizeof buffer - z.avail_out));
    }
    inflateEnd(&z);
    return out;
}

// The number after a key ("/Width 5"), or -1.
inline double NumberAfter(const std::string& text, const std::string& key, size_t from = 0)
{
    const size_t at = text.find(key, from);
    if (at == std::string::npos) return -1;
    return std::strtod(text.c_str() + at + key.size(), nullptr);
}

inline PdfFacts ReadPdf(const std::vector<uint8_t>& bytes)
{
    PdfFacts facts;
    const std::string text(bytes.begin(), bytes.end());
    facts.isPdf = text.rfind("%PDF-", 0) == 0;
    for (size_t at = text.find("/Type /Page"); at != std::string::npos; at = text.find("/Type /Page", at + 1))
        if (text.compare(at, 12, "/Type /Pages") != 0) ++facts.pages;
    if (const size_t box = text.find("/MediaBox ["); box != std::string::npos) {
        const char* p = text.c_str() + box + 11;
        char* end = nullptr;
        double v[4] = {};
        for (double& number : v) {
            number = std::strtod(p, &end);
            p = end;
        }
        facts.mediaWidth = v[2] - v[0];
        facts.mediaHeight = v[3] - v[1];
    }
    // Every stream object: "N 0 obj << dictionary >> stream\n data endstream".
    for (size_t at = text.find("stream\n"); at != std::string::npos; at = text.find("stream\n", at + 1)) {
        if (at >= 3 && text.compare(at - 3, 3, "end") == 0) continue;
        const size_t object = text.rfind(" obj", at);
        const size_t start = at + 7;
        const size_t end = text.find("endstream", start);
        if (object == std::string::npos || end == std::string::npos) break;
        const std::string dictionary = text.substr(object, at - object);
        const std::string data = text.substr(start, end - start);
        const std::vector<uint8_t> plain = dictionary.find("/FlateDecode") != std::string::npos
                                               ? Inflate(data)
                                               : std::vector<uint8_t>(data.begin(), data.end());
        if (dictionary.find("/Subtype /Image") != std::string::npos) {
            facts.imageWidth = int(NumberAfter(dictionary, "/Width"));
            facts.imageHeight = int(NumberAfter(dictionary, "/Height"));
            facts.imagePixels = plain;
        } else {
            facts.drawing.append(plain.begin(), plain.end());
        }
        at = end;
    }
    return facts;
}

} // namespace tztest
