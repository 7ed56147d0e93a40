#pragma once
// The backdrop's reports under test: an application that records its error box (code and detail)
// and texts set in the application's own string table.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/gResult.h"
#include "tests/framework/shell/ShellDoubles.h"

namespace tztest {

class ReportingApp : public TestApp {
public:
    int32_t ShowErrorMessage(int32_t code, gCString detail) override
    {
        errors.emplace_back(code, detail.ToUtf8());
        return 0;
    }
    using Errors = std::vector<std::pair<int32_t, std::string>>;
    Errors errors;
};

// Sets a text of the application's table (ten-digit ids as their low 32 bits), adding its entry when
// the table has none.
inline void SetAppText(CAppBase& app, int64_t id, const gCString& text)
{
    const int32_t key = int32_t(uint32_t(id));
    if (app.stringTable.SetString(key, text) == kResultSuccess) return;
    ASSERT_EQ(app.stringTable.ids.Add(key), 0);
    ASSERT_EQ(app.stringTable.texts.Add(text), 0);
}

} // namespace tztest
