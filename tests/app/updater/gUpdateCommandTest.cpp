#include "app/updater/gUpdateCommand.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::u16string> Expand(const char16_t* command, const char16_t* path = u"/d/up date.run")
{
    UpdateCommandFolders folders{gCString(path), gCString(u"/d/"), gCString(u"/opt/tintora/"), gCString(u"/home/u/s/")};
    std::vector<std::u16string> out;
    for (const gCString& line : gExpandUpdateCommand(gCString(command), folders)) out.emplace_back(line.View());
    return out;
}

TEST(UpdateCommand, MacrosExpandInOrderAndCutLines)
{
    using Lines = std::vector<std::u16string>;
    EXPECT_EQ(Expand(u"@@quote@@downloadpath@@quote"), (Lines{u"\"/d/up date.run\""}));
    EXPECT_EQ(Expand(u" @@osexecute@@filename\t@@workingdir @@supportdir @@downloaddir "),
              (Lines{u"up date.run\t/opt/tintora/ /home/u/s/ /d/"}));
    // Two commands and an empty line between them, which starts nothing.
    EXPECT_EQ(Expand(u"a 1@@newline@@newline b 2"), (Lines{u"a 1", u"b 2"}));
    // Macro names are exact: capitals stay as they are.
    EXPECT_EQ(Expand(u"@@DOWNLOADPATH @@Quote"), (Lines{u"@@DOWNLOADPATH @@Quote"}));
    // A later macro is replaced inside an earlier one's replacement.
    EXPECT_EQ(Expand(u"@@filename", u"/d/x@@newliney"), (Lines{u"x", u"y"}));
    EXPECT_TRUE(Expand(u"").empty());
    EXPECT_TRUE(Expand(u"@@newline @@osexecute").empty());
}

TEST(UpdateCommand, ALineMayStartOnlyTheDownloadedFile)
{
    const gCString path(u"/d/up date.run");
    using Args = std::vector<std::string>;
    struct Case {
        const char16_t* line;
        bool starts;
        Args arguments;
    };
    const Case cases[] = {
        {u"/d/up date.run", true, {}},
        {u"\"/d/up date.run\"", true, {}},
        {u"\"/d/up date.run\" -q \"two words\" x\ty", true, {"-q", "two words", "x", "y"}},
        {u"/d/up date.run --silent", true, {"--silent"}},
        {u"/d/up date.runner", false, {}},
        {u"\"/d/up date.run\"x", false, {}},
        {u"/d/up", false, {}},
        {u"/bin/sh /d/up date.run", false, {}},
        {u"", false, {}},
    };
    for (const Case& c : cases) {
        Args arguments{"untouched"};
        EXPECT_EQ(gUpdateLineArguments(gCString(c.line), path, &arguments), c.starts) << gCString(c.line).ToUtf8();
        if (c.starts) EXPECT_EQ(arguments, c.arguments) << gCString(c.line).ToUtf8();
    }
    EXPECT_FALSE(gUpdateLineArguments(gCString(u"x"), gCString(), nullptr));
}

} // namespace
