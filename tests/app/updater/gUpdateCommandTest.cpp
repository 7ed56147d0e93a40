#include "app/updater/gUpdateCommand.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::vector<std::u16string>>;

Lines Split(const char16_t* command, const char16_t* path = u"/d/up date.run")
{
    UpdateCommandFolders folders{gCString(path), gCString(u"/d/"), gCString(u"/opt/tintora/"), gCString(u"/home/u/s/")};
    Lines out;
    for (const std::vector<gCString>& line : gUpdateCommandLines(gCString(command), folders)) {
        out.emplace_back();
        for (const gCString& argument : line) out.back().emplace_back(argument.View());
    }
    return out;
}

// The template is split into arguments first; the macros are expanded inside each argument.
TEST(UpdateCommand, TheTemplateSplitsIntoArgumentsBeforeMacrosExpand)
{
    EXPECT_EQ(Split(u"@@quote@@downloadpath@@quote"), (Lines{{u"/d/up date.run"}}));
    EXPECT_EQ(Split(u"@@downloadpath"), (Lines{{u"/d/up date.run"}})); // a path with a blank stays whole
    EXPECT_EQ(Split(u" @@osexecute@@filename\t@@workingdir @@supportdir @@downloaddir "),
              (Lines{{u"up date.run", u"/opt/tintora/", u"/home/u/s/", u"/d/"}}));
    EXPECT_EQ(Split(u"@@downloadpath -q \"two words\" @@quote@@downloaddir x@@quote"),
              (Lines{{u"/d/up date.run", u"-q", u"two words", u"/d/ x"}}));
    // Two commands and an empty line between them, which starts nothing.
    EXPECT_EQ(Split(u"a 1@@newline@@newline b 2"), (Lines{{u"a", u"1"}, {u"b", u"2"}}));
    EXPECT_EQ(Split(u"a\rb"), (Lines{{u"a"}, {u"b"}}));
    // Macro names are exact: capitals stay as they are.
    EXPECT_EQ(Split(u"@@DOWNLOADPATH @@Quote"), (Lines{{u"@@DOWNLOADPATH", u"@@Quote"}}));
    EXPECT_TRUE(Split(u"").empty());
    EXPECT_TRUE(Split(u"@@newline @@osexecute").empty());
}

// A file name (not signed) with blanks, quotes or macro names never becomes more arguments, more
// lines or another macro's value.
TEST(UpdateCommand, ANameStaysOneArgument)
{
    const char16_t* const names[] = {u"/d/a\" \"--evil", u"/d/x@@newliney", u"/d/x @@supportdir y", u"/d/q@@quote r",
                                     u"/d/tab\there"};
    for (const char16_t* path : names) {
        const std::u16string name = std::u16string(path).substr(3);
        EXPECT_EQ(Split(u"@@downloadpath @@filename", path), (Lines{{path, name}})) << gCString(path).ToUtf8();
    }
}

TEST(UpdateCommand, ALineMayStartOnlyTheDownloadedFile)
{
    const gCString path(u"/d/up date.run");
    using Args = std::vector<std::string>;
    struct Case {
        std::vector<const char16_t*> line;
        bool starts;
        Args arguments;
    };
    const Case cases[] = {
        {{u"/d/up date.run"}, true, {}},
        {{u"/d/up date.run", u"-q", u"two words"}, true, {"-q", "two words"}},
        {{u"/d/up date.runner"}, false, {}},
        {{u"/d/up", u"date.run"}, false, {}},
        {{u"/bin/sh", u"/d/up date.run"}, false, {}},
        {{}, false, {}},
    };
    for (const Case& c : cases) {
        std::vector<gCString> line;
        for (const char16_t* argument : c.line) line.emplace_back(argument);
        Args arguments{"untouched"};
        EXPECT_EQ(gUpdateLineArguments(line, path, &arguments), c.starts) << c.line.size();
        if (c.starts) EXPECT_EQ(arguments, c.arguments);
    }
    EXPECT_FALSE(gUpdateLineArguments({gCString(u"x")}, gCString(), nullptr));
}

} // namespace
