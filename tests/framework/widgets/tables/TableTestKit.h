/*
 * Gathers helpers for the table tests. TableListener logs each notification, from either the
 * command or the message path, into parallel vectors and answers from a per-message map. Snapshot
 * and PixelAt read pixels through CImNav. CountedImage increments a counter owned by the caller
 * when it is destroyed, so that counter must outlive every such image.
 */
#pragma once
// Shared pieces of the table tests: a listener that records the notifications and answers what a
// test asks, cache snapshots, and images that count their deletions.
#include <cstdint>
#include <map>
#include <vector>

#include "framework/core/gCCmdTarget.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/widgets/tables/CTableWidget.h"

namespace tztest {

class TableListener : public gCCmdTarget {
public:
    int32_t OnCommand(uint32_t message, int64_t a, int64_t b) override { return Record(message, a, b); }
    int32_t OnMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand) override
    {
        ++messages;
        // Only command messages are recorded; any other kind still counts in messages but answers
        // 9.
        return isCommand == kMessageCommand ? Record(message, gMessageValue(sender), value) : 9;
    }
    int32_t Record(uint32_t message, int64_t sender, int64_t parameter)
    {
        log.push_back(message);
        senders.push_back(sender);
        // Click notifications carry a pointer to the hit cell, so it is copied into hit instead of
        // being logged in parameters.
        if (message == kMsgTableClickBegins || message == kMsgTableCellClicked)
            hit = *gMessagePointer<CTableCellHit>(parameter);
        else
            parameters.push_back(parameter);
        auto it = answers.find(message);
        // A message with no entry in answers gets 0.
        return it == answers.end() ? 0 : it->second;
    }
    // Leaves hit, answers and messages as they are.
    void Forget()
    {
        log.clear();
        senders.clear();
        parameters.clear();
    }

    std::vector<uint32_t> log;
    std::vector<int64_t> senders;
    std::vector<int64_t> parameters;
    std::map<uint32_t, int32_t> answers;
    CTableCellHit hit{};
    int32_t messages = 0; // calls through OnMessage
};

inline std::vector<uint32_t> Snapshot(CImageBase& image)
{
    CImNav nav(&image, nullptr);
    std::vector<uint32_t> out;
    // Rows are appended top to bottom, width pixels each, so two snapshots are equal only when
    // every pixel matches.
    for (int32_t y = 0; y < nav.height; ++y) out.insert(out.end(), nav.Row(y), nav.Row(y) + nav.width);
    return out;
}

inline uint32_t PixelAt(CImageBase& image, int32_t x, int32_t y)
{
    const gCRect r{x, y, x + 1, y + 1};
    CImNav nav(&image, &r);
    // When the navigator gets no pixels for the one-pixel rect, a fixed marker value is returned
    // instead.
    return nav.pixels ? nav.Row(0)[0] : 0xDEADBEEFu;
}

// A solid image that counts its deletions.
class CountedImage : public CImage {
public:
    CountedImage(int32_t w, int32_t h, uint32_t colour, int32_t* deaths) : CImage(w, h), deaths_(deaths)
    {
        CImNav nav(this, nullptr);
        nav.Fill(colour);
    }
    ~CountedImage() override { ++*deaths_; }

private:
    int32_t* deaths_ = nullptr;
};

} // namespace tztest
