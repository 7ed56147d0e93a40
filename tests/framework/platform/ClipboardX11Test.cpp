// The clipboard's X selection between two connections of one process: one owns and serves, the
// other reads. Needs a display (DISPLAY): without one the test is skipped.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "framework/platform/ClipboardX11.h"
#include "framework/platform/NativeWindow.h"

using platform::X11Selection;

TEST(ClipboardSelection, BlocksTravelBetweenConnections)
{
    std::unique_ptr<X11Selection> owner = X11Selection::Open();
    std::unique_ptr<X11Selection> reader = X11Selection::Open();
    if (!owner || !reader) GTEST_SKIP() << "no X display";

    // Private format 0xC000 is named like the PNG others offer, to feed the reader's PNG path.
    const std::vector<std::string> names{"image/png", "TestLayerFormat"};
    std::vector<uint8_t> bitmap(136 + 4, 0);
    bitmap[0] = 124;
    bitmap[139] = 0x5A;
    std::vector<uint8_t> layer(3000000 + 7, 0x33); // large enough to travel in parts
    layer[2999999] = 0x44;
    platform::Clipboard::Blocks blocks;
    blocks[platform::kClipboardBitmap] = bitmap;
    blocks[platform::kClipboardFirstPrivate + 1] = layer;
    ASSERT_TRUE(owner->Own(blocks, names));
    EXPECT_TRUE(owner->Owned());

    std::atomic<bool> stop{false};
    std::atomic<int> lost{0};
    std::thread server([&] {
        while (!stop.load()) {
            if (owner->Serve() == X11Selection::kLostOwnership) lost.fetch_add(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });

    std::vector<uint8_t> out;
    EXPECT_TRUE(reader->Offers(platform::kClipboardBitmap, names));
    EXPECT_TRUE(reader->Offers(platform::kClipboardFirstPrivate + 1, names));
    EXPECT_FALSE(reader->Offers(platform::kClipboardTiff, names));
    ASSERT_EQ(reader->Read(platform::kClipboardBitmap, names, &out), 0);
    EXPECT_EQ(out, bitmap);
    ASSERT_EQ(reader->Read(platform::kClipboardFirstPrivate + 1, names, &out), 0);
    EXPECT_EQ(out, layer);
    EXPECT_EQ(reader->Read(platform::kClipboardTiff, names, &out), platform::kClipboardNoData);

    // A PNG block offered under its own name comes back wrapped as a bitmap when no BMP is there.
    platform::Clipboard::Blocks pngOnly;
    pngOnly[platform::kClipboardFirstPrivate] = {0x89, 'P', 'N', 'G'};
    stop.store(true);
    server.join();
    ASSERT_TRUE(owner->Own(pngOnly, names));
    stop.store(false);
    std::thread server2([&] {
        while (!stop.load()) {
            if (owner->Serve() == X11Selection::kLostOwnership) lost.fetch_add(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    ASSERT_EQ(reader->Read(platform::kClipboardBitmap, names, &out), 0);
    ASSERT_EQ(out.size(), 136u + 4);
    EXPECT_EQ(out[16], 5);
    EXPECT_EQ(out[137], 'P');

    // The reader taking the selection ends the owner's hold.
    ASSERT_TRUE(reader->Own(blocks, names));
    for (int i = 0; i < 500 && lost.load() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    stop.store(true);
    server2.join();
    EXPECT_EQ(lost.load(), 1);
    EXPECT_FALSE(owner->Owned());
    reader->Release();
    EXPECT_FALSE(reader->Owned());
}

TEST(ClipboardSelection, SystemClipboardSwitchesBetweenSdlTextAndOwnBlocks)
{
    if (!std::getenv("DISPLAY") || !X11Selection::Open()) GTEST_SKIP() << "no X display";
    ::unsetenv("SDL_VIDEODRIVER");
    std::unique_ptr<platform::NativeWindow> window = platform::NativeWindows::Real().Create("clipboard", 16, 16, false);
    ASSERT_NE(window, nullptr);
    platform::Clipboard& clipboard = platform::Clipboard::Real();

    ASSERT_EQ(clipboard.SetText("caf\xC3\xA9"), 0);
    std::string text;
    ASSERT_EQ(clipboard.GetText(&text), 0);
    EXPECT_EQ(text, "caf\xC3\xA9");
    // SDL owns the selection now; asking it for targets must not wait on this very thread.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(clipboard.HasFormat(platform::kClipboardBitmap));
    std::vector<uint8_t> block;
    EXPECT_EQ(clipboard.GetBlock(platform::kClipboardBitmap, &block), platform::kClipboardNoData);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));

    platform::Clipboard::Blocks blocks;
    blocks[platform::kClipboardBitmap] = {124, 0, 0, 0};
    ASSERT_EQ(clipboard.SetBlocks(blocks), 0);
    EXPECT_TRUE(clipboard.HasFormat(platform::kClipboardBitmap));
    EXPECT_EQ(clipboard.GetText(&text), platform::kClipboardNoData);
    ASSERT_EQ(clipboard.GetBlock(platform::kClipboardBitmap, &block), 0);
    EXPECT_EQ(block, blocks[platform::kClipboardBitmap]);

    ASSERT_EQ(clipboard.SetText("again"), 0);
    EXPECT_FALSE(clipboard.HasFormat(platform::kClipboardBitmap));
    ASSERT_EQ(clipboard.GetText(&text), 0);
    EXPECT_EQ(text, "again");
}
