#pragma once
// Builds RIFF WAVE files for tests: a well-formed PCM file by default, with every field that a reader
// checks open to spoiling.
#include <cstdint>
#include <string>
#include <vector>

namespace tztest {

struct WaveLayout {
    uint16_t tag = 1;
    uint16_t channels = 1;
    uint32_t rate = 8000;
    uint16_t bits = 8;
    int32_t blockAlign = -1;        // -1: channels x bits / 8
    uint32_t formatLength = 16;     // bytes of the "fmt " chunk (fields beyond 16 are zeros)
    bool padFormat = false;         // a pad byte behind an odd "fmt " chunk
    std::string firstChunk;         // a chunk put before "data" ("fact", "LIST", ...), empty for none
    uint32_t firstChunkLength = 4;
    int64_t firstChunkBody = -1;    // bytes actually written, -1: its length
    std::vector<uint8_t> samples = std::vector<uint8_t>(64, 0x80);
    int64_t dataLength = -1;        // -1: the samples' size
    int64_t riffLength = -1;        // -1: the file's size less 8
    size_t cutTo = SIZE_MAX;        // the file cut to this many bytes
};

inline std::vector<uint8_t> WaveFile(const WaveLayout& s)
{
    std::vector<uint8_t> w;
    auto id = [&w](const std::string& t) { w.insert(w.end(), t.begin(), t.begin() + 4); };
    auto u32 = [&w](uint32_t v) {
        for (int i = 0; i < 4; ++i) w.push_back(uint8_t(v >> (8 * i)));
    };
    auto u16 = [&w](uint16_t v) {
        w.push_back(uint8_t(v));
        w.push_back(uint8_t(v >> 8));
    };
    id("RIFF");
    u32(0);
    id("WAVE");
    id("fmt ");
    u32(s.formatLength);
    const size_t fields = w.size();
    u16(s.tag);
    u16(s.channels);
    u32(s.rate);
    u32(s.rate * s.channels * s.bits / 8);
    u16(uint16_t(s.blockAlign >= 0 ? s.blockAlign : s.channels * s.bits / 8));
    u16(s.bits);
    w.resize(fields + s.formatLength, 0);
    if (s.padFormat && (s.formatLength & 1)) w.push_back(0);
    if (!s.firstChunk.empty()) {
        id(s.firstChunk);
        u32(s.firstChunkLength);
        w.resize(w.size() + size_t(s.firstChunkBody >= 0 ? s.firstChunkBody : s.firstChunkLength), 0);
    }
    id("data");
    u32(uint32_t(s.dataLength >= 0 ? s.dataLength : int64_t(s.samples.size())));
    w.insert(w.end(), s.samples.begin(), s.samples.end());
    const uint32_t riff = uint32_t(s.riffLength >= 0 ? s.riffLength : int64_t(w.size()) - 8);
    for (int i = 0; i < 4; ++i) w[4 + i] = uint8_t(riff >> (8 * i));
    if (w.size() > s.cutTo) w.resize(s.cutTo);
    return w;
}

} // namespace tztest
