// The help viewer's markers, seen as colours in the screen model, and its paging keys.
#include "console_fixture.h"
#include "test_interp.h"
#include "tools/help_viewer.h"

#include <cstdio>
#include <fstream>
#include <unistd.h>

namespace kesta {
namespace {

// Each test gets its own file, created empty by mkstemp, which the test fills with write_file.
class HelpViewerTest : public testing::ConsoleFixture {
protected:
    void SetUp() override
    {
        // mkstemp rewrites the XXXXXX part in place, so the template must be a writable array.
        char name[] = "/tmp/kesta-help-XXXXXX";
        int fd = mkstemp(name);
        ASSERT_GE(fd, 0);
        // Only the name is needed, because write_file reopens the file by path.
        close(fd);
        path = name;
    }
    void TearDown() override
    {
        testing::ConsoleFixture::TearDown();
        std::remove(path.c_str());
    }
    // Binary mode keeps "\n" as written, so the viewer reads exactly these bytes.
    void write_file(const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

    std::string path;
};

// The attribute of the first character of `text` on the screen, found by row.
int attribute_of(std::string_view text)
{
    // Each row is rebuilt from cells, one character per cell. The 0-based find offset plus one
    // gives the 1-based column. The result is -1 when the text is not on screen.
    for (int y = 1; y <= screen_height(); ++y) {
        std::string line;
        for (int x = 1; x <= screen_width(); ++x)
            line += screen_cell(x, y);
        if (size_t at = line.find(text); at != std::string::npos)
            return screen_cell_attribute(static_cast<int>(at) + 1, y);
    }
    return -1;
}

TEST_F(HelpViewerTest, MarkersColourTheText)
{
    // The ".other" topic checks that markers outside the shown topic leave no trace, "..END" and
    // "..Yellow" check that markers ignore case, and "never shown" follows the topic's closing
    // "..end".
    write_file(".other\n..red\nnot this topic\n..end\n..end\n"
               ".colours\nTitle line\n..red\nred line\n..END\nplain line\n..Yellow\nyellow line\n..grey\n"
               "grey line\n..end\n..url http://example\nurl line\n..end\n..code\nputs \"txt\" [nosuchword]\n"
               "..end\n..link x\nlink line\n..end\nafter link\n..end\nnever shown\n");
    attach(80, 40, false);
    testing::TestInterp t;
    // A return value of 1 means the topic was found and shown.
    EXPECT_EQ(run_help_viewer(&t.interp, path, "colours", HelpMode::Show, true, 15), 1);
    EXPECT_EQ(attribute_of("Title line"), 0x3E);
    EXPECT_EQ(attribute_of("red line"), 12);
    EXPECT_EQ(attribute_of("plain line"), 7);
    EXPECT_EQ(attribute_of("yellow line"), 14);
    EXPECT_EQ(attribute_of("grey line"), 7);
    EXPECT_EQ(attribute_of("url line"), 9);
    EXPECT_EQ(attribute_of("puts"), 11); // a command name
    EXPECT_EQ(attribute_of("\"txt\""), 14); // a string
    EXPECT_EQ(attribute_of("[nosuchword]"), 15); // the code colour
    EXPECT_EQ(attribute_of("link line"), 7);
    EXPECT_EQ(attribute_of("after link"), 7); // the link's ..end did not end the topic
    EXPECT_EQ(attribute_of("never shown"), -1);
    EXPECT_EQ(attribute_of("not this topic"), -1);
    // No marker line may reach the output.
    EXPECT_EQ(output.find(".."), std::string::npos) << output;
}

TEST_F(HelpViewerTest, PagingWaitsForKeysAndEscapeStops)
{
    std::string text = ".long\ntitle\n";
    for (int i = 1; i <= 40; ++i)
        text += "line " + std::to_string(i) + "\n";
    write_file(text + "..end\n");
    // a page is 10 - 2 lines; after the first key every page shows one line more
    attach(80, 10, false, { ' ', 27 });
    testing::TestInterp t;
    EXPECT_EQ(run_help_viewer(&t.interp, path, "long", HelpMode::Show, true, 15), 1);
    EXPECT_EQ(key_reads, 2);
    EXPECT_NE(output.find("line 7\n-- more --"), std::string::npos) << output;
    EXPECT_NE(output.find("line 16\n-- more --"), std::string::npos) << output;
    EXPECT_EQ(output.find("line 17"), std::string::npos) << output;
}

TEST_F(HelpViewerTest, MissingFileAndEmptyTopic)
{
    attach(80, 24, false);
    testing::TestInterp t;
    // A missing file gives -1 in both modes, while an existing empty file with an empty topic
    // gives 0.
    EXPECT_EQ(run_help_viewer(&t.interp, path + ".missing", "x", HelpMode::Show, true, 15), -1);
    EXPECT_EQ(run_help_viewer(&t.interp, path + ".missing", "x", HelpMode::Search, true, 15), -1);
    EXPECT_EQ(run_help_viewer(&t.interp, path, "", HelpMode::Show, true, 15), 0);
    EXPECT_EQ(run_help_viewer(&t.interp, path, "", HelpMode::Search, true, 15), 0);
}

} // namespace
} // namespace kesta
