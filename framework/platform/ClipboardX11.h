#pragma once
// Inside the platform layer only: the CLIPBOARD selection on a private X connection, for the
// clipboard's blocks. The bitmap form travels as "image/bmp" (the block behind a 14-byte file
// header); a PNG offered by another program is handed on as a bitmap block whose compression says
// PNG; TIFF travels as "image/tiff"; a private format under its own name.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/platform/Clipboard.h"

namespace platform {

class X11Selection {
public:
    enum ServeResult { kIdle, kLostOwnership };

    // Null when no display can be reached.
    static std::unique_ptr<X11Selection> Open();
    ~X11Selection();
    X11Selection(const X11Selection&) = delete;
    X11Selection& operator=(const X11Selection&) = delete;

    // Takes the selection, offering the blocks (copied) to other programs.
    [[nodiscard]] bool Own(const Clipboard::Blocks& blocks, const std::vector<std::string>& formatNames);
    // Gives up the selection (another party is about to take it).
    void Release();
    bool Owned();
    // Whether the selection's owner offers the format.
    bool Offers(uint32_t format, const std::vector<std::string>& formatNames);
    // The block of the format from the selection's owner: 0, 2 or 24.
    [[nodiscard]] int32_t Read(uint32_t format, const std::vector<std::string>& formatNames, std::vector<uint8_t>* out);
    // Answers the requests that wait on the connection.
    ServeResult Serve();

    struct Impl;

private:
    explicit X11Selection(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// The bitmap block wrapped as a BMP file and back; Unwrap is false for anything but a file that
// holds a 124-byte-header bitmap.
std::vector<uint8_t> WrapBitmapAsBmpFile(const std::vector<uint8_t>& block);
bool UnwrapBmpFile(const std::vector<uint8_t>& file, std::vector<uint8_t>* block);
// A bitmap block that carries a PNG file (compression 5) of the width and height its header gives.
std::vector<uint8_t> WrapPngAsBitmap(const std::vector<uint8_t>& png);

} // namespace platform
