// The pager: pages, prompts, the keys that move between pages, the title bar.
#include "console_fixture.h"

namespace kesta {
namespace {

    namespace keys = platform::keys;

    // Both prompts are matched as exact text, so any change to their wording must be made here
    // too.
    constexpr const char* kMore = "-- More (PgUp, PgDn, Home, End, Esc quits) --";
    constexpr const char* kEnd = "-- End - ESC to Close --";
    // Navigation keys are sent as this prefix followed by the key code.
    constexpr int kExt = keys::Extended;

    std::vector<std::string> numbered(int count)
    {
        std::vector<std::string> lines;
        for (int i = 0; i < count; ++i)
            lines.push_back("line " + std::to_string(i));
        return lines;
    }

    class Pager : public testing::ConsoleFixture {
    protected:
        // 80 x 24: a page is 22 lines.
        int page(int count, std::deque<int> keys, bool paged = true)
        {
            // The false third argument gives plain output without escape sequences, unlike the
            // terminal test below; the queue supplies the keys the pager reads.
            attach(80, 24, false, std::move(keys));
            // Attribute 0x40, no search terms and no title, so only paging and keys vary between
            // tests.
            return page_lines(numbered(count), 0x40, {}, 0, paged, false);
        }
        bool shown(const std::string& text) const { return output.find(text) != std::string::npos; }
    };

    TEST_F(Pager, WithoutPagingEveryLineIsPrintedAndNoKeyRead)
    {
        EXPECT_EQ(page(30, {}, false), 0);
        std::string expected;
        for (const std::string& line : numbered(30))
            expected += line + "\n";
        EXPECT_EQ(output, expected);
        EXPECT_EQ(key_reads, 0);
    }

    // An empty list and a list whose first line is empty both return 0 at once, printing nothing
    // and reading no key even with paging and a title requested.
    TEST_F(Pager, NothingToShowForAnEmptyFirstLine)
    {
        attach(80, 24, false);
        EXPECT_EQ(page_lines({}, 0x4F, {}, 0, true, true), 0);
        EXPECT_EQ(page_lines({ "", "more" }, 0x4F, {}, 0, true, true), 0);
        EXPECT_EQ(output, "");
        EXPECT_EQ(key_reads, 0);
    }

    TEST_F(Pager, TitleBarIsSeventyNineColumnsInBrightTitleColours)
    {
        attach(80, 24, false);
        EXPECT_EQ(page_lines({ " Title", "body" }, 0x40, {}, 0, false, true), 0);
        // The title is padded to 79 columns: the 6 characters of " Title" plus 73 spaces, leaving
        // column 80 and the body at attribute 7.
        EXPECT_EQ(output, std::string(" Title") + std::string(73, ' ') + "\nbody\n");
        EXPECT_EQ(screen_cell_attribute(1, 1), 0x4F); // every foreground bit set
        EXPECT_EQ(screen_cell_attribute(79, 1), 0x4F);
        EXPECT_EQ(screen_cell_attribute(80, 1), 7);
        EXPECT_EQ(screen_cell_attribute(1, 2), 7);
    }

    TEST_F(Pager, EscapeAtTheFirstPromptEndsWith27)
    {
        // Exactly one page of 22 lines is printed before the More prompt, and the single key read
        // ends paging.
        EXPECT_EQ(page(30, {}), 27); // no keys: the end of input reads as Escape
        std::string expected;
        for (int i = 0; i < 22; ++i)
            expected += "line " + std::to_string(i) + "\n";
        expected += std::string(kMore) + "\r\n\r\r\r";
        EXPECT_EQ(output, expected);
        EXPECT_EQ(key_reads, 1);
        EXPECT_EQ(row(23), ""); // the prompt was erased
    }

    TEST_F(Pager, AnyOtherKeyGoesOnToTheEndPrompt)
    {
        EXPECT_EQ(page(30, { ' ', keys::Escape }), 27);
        EXPECT_TRUE(shown("line 29\n"));
        EXPECT_TRUE(shown(kEnd));
        EXPECT_EQ(key_reads, 2);
    }

    TEST_F(Pager, NoMorePromptAfterTheLastLine)
    {
        EXPECT_EQ(page(22, {}), 27);
        EXPECT_FALSE(shown(kMore));
        EXPECT_TRUE(shown(std::string("line 21\n") + kEnd));
    }

    TEST_F(Pager, KeysMoveBetweenPages)
    {
        // 70 lines: pages start at 0, 22, 44 and 66. Each case ends with Escape; row 1 shows where
        // the last showing or cleared page began.
        struct Case {
            const char* name;
            std::deque<int> keys;
            const char* first_row;
        };
        const Case kCases[] = {
            { "PgDn clears", { kExt, keys::PageDown }, "line 22" },
            { "Down clears", { kExt, keys::Down, kExt, keys::Down }, "line 44" },
            { "End jumps to the last page", { kExt, keys::End }, "line 66" },
            { "Home starts again", { kExt, keys::PageDown, kExt, keys::Home }, "line 0" },
            { "PgUp goes back a page", { kExt, keys::PageDown, kExt, keys::PageDown, kExt, keys::PageUp },
                "line 22" },
            { "Up from the second page", { kExt, keys::PageDown, kExt, keys::Up }, "line 0" },
            { "other keys scroll on", { 'x' }, "line 22" },
        };
        for (const Case& c : kCases) {
            // Each case starts from empty output and detaches at the end so the next page call
            // attaches a fresh console.
            output.clear();
            EXPECT_EQ(page(70, c.keys), 27) << c.name;
            EXPECT_EQ(row(1), c.first_row) << c.name;
            console_detach();
        }
    }

    TEST_F(Pager, EndTakesTheLastFullPageWhenTheCountDividesEvenly)
    {
        EXPECT_EQ(page(44, { kExt, keys::End }), 27);
        EXPECT_EQ(row(1), "line 22");
        EXPECT_EQ(row(22), "line 43");
    }

    TEST_F(Pager, KeysAtTheEndPrompt)
    {
        struct Case {
            const char* name;
            std::deque<int> keys;
            const char* first_row;
            int end_prompts;
        };
        const Case kCases[] = {
            { "PgUp shows the page before the last",
                { kExt, keys::PageDown, kExt, keys::PageUp, kExt, keys::PageDown }, "line 22", 2 },
            { "Home shows from the first line", { kExt, keys::End, kExt, keys::Home }, "line 0", 1 },
            { "other keys show the last showing again", { kExt, keys::End, 'q' }, "line 22", 2 },
        };
        for (const Case& c : kCases) {
            output.clear();
            EXPECT_EQ(page(30, c.keys), 27) << c.name;
            EXPECT_EQ(row(1), c.first_row) << c.name;
            size_t prompts = 0;
            // Counts every occurrence of the End prompt, searching again from one past each match.
            for (size_t at = output.find(kEnd); at != std::string::npos; at = output.find(kEnd, at + 1))
                ++prompts;
            EXPECT_EQ(prompts, static_cast<size_t>(c.end_prompts)) << c.name;
            console_detach();
        }
    }

    TEST_F(Pager, SearchTermsAreHighlighted)
    {
        attach(80, 24, false);
        // beta gets attribute 11 on columns 7 to 10 of row 1 and columns 1 to 4 of row 2, while
        // other cells keep 7.
        EXPECT_EQ(page_lines({ "alpha beta", "beta gamma" }, 0x4F, { "beta" }, 0, false, false), 0);
        EXPECT_EQ(output, "alpha beta\nbeta gamma\n");
        EXPECT_EQ(screen_cell_attribute(7, 1), 11);
        EXPECT_EQ(screen_cell_attribute(10, 1), 11);
        EXPECT_EQ(screen_cell_attribute(1, 1), 7);
        EXPECT_EQ(screen_cell_attribute(1, 2), 11);
        EXPECT_EQ(screen_cell_attribute(5, 2), 7);
    }

    // A plain global, because the printer is a bare function and has no other place to store what
    // it sees.
    std::vector<std::string> g_printed;

    // A reset call is recorded as <reset>; any other call records the text it was given.
    void recording_printer(
        bool reset, const std::vector<std::string>&, std::string_view text, bool, int, int, int)
    {
        g_printed.push_back(reset ? std::string("<reset>") : std::string(text));
    }

    TEST_F(Pager, AnInstalledLinePrinterPrintsSearchHits)
    {
        attach(80, 24, false);
        set_highlight_printer(recording_printer);
        page_lines({ "a", "b" }, 0x4F, { "x" }, 0, false, false);
        // Removed right after use so later tests print with the default again.
        set_highlight_printer(nullptr);
        // One reset, then each line, even though neither line contains the search term.
        EXPECT_EQ(g_printed, (std::vector<std::string> { "<reset>", "a", "b" }));
    }

    TEST_F(Pager, OnATerminalTheTitleIsColouredAndPromptsErased)
    {
        attach(80, 24, true, { ' ' });
        EXPECT_EQ(page_lines(numbered(30), 0x40, {}, 0, true, true), 27);
        // rfind starting at 0 tests that the output begins with these escape sequences followed by
        // the coloured title.
        EXPECT_EQ(output.rfind("\x1b[0m\x1b[H\x1b[2J\x1b[0;97;41mline 0", 0), 0u);
        EXPECT_FALSE(shown("\x1b[0;97;41mline 1")); // back to grey right after the bar
        EXPECT_TRUE(shown("\x1b[0;30;47m-- End - ESC to Close --\x1b[0m"));
        EXPECT_EQ(row(23), "line 29"); // the lines after the More prompt scrolled on
        EXPECT_EQ(row(24), ""); // the End prompt, erased
    }

} // namespace
} // namespace kesta
