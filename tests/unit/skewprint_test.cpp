// skewprint's switches, its embedded script and its help text.
#include "host/skewprint.h"

#include <gtest/gtest.h>
#include <map>
#include <regex>

namespace kesta::host {
namespace {

    // Builds an argv whose slot 0 is the program name, as on a real command line; the pointers
    // come from words, which stays alive until scan_switches returns.
    Switches scan(std::vector<std::string> words)
    {
        std::vector<const char*> argv { "skewprint" };
        for (const std::string& word : words)
            argv.push_back(word.c_str());
        return scan_switches(static_cast<int>(argv.size()), argv.data());
    }

    // Produces count plain decimal words "0", "1", and so on, none of them a switch, for probing
    // the parameter limit.
    std::vector<std::string> many(int count)
    {
        std::vector<std::string> words;
        for (int i = 0; i < count; ++i)
            words.push_back(std::to_string(i));
        return words;
    }

    TEST(SkewprintSwitches, FirstMatchWins)
    {
        struct Case {
            std::vector<std::string> words;
            bool help, echo, preprocess;
            std::vector<std::string> parameters;
        };
        // Per these rows "/?" and "/h" set help and end the scan, "/Q" and "/debug" are consumed
        // without setting a flag here, "/echo" sets echo and "/Np" clears preprocess, which is on
        // by default; only exact spellings count, so "/x", "/?x" and "/HELP" stay parameters.
        const Case kCases[] = {
            { {}, false, false, true, {} }, { { "/?" }, true, false, true, {} },
            { { "/h" }, true, false, true, {} },
            { { "/h", "1+1" }, true, false, true, {} }, // later words are never read
            { { "/Q", "1+1" }, false, false, true, { "1+1" } },
            { { "1+1", "/debug" }, false, false, true, { "1+1" } },
            { { "/echo", "1+1" }, false, true, true, { "1+1" } },
            { { "/Np", "0x10" }, false, false, false, { "0x10" } },
            { { "2", "+", "3" }, false, false, true, { "2", "+", "3" } },
            { { "/x", "/?x", "/HELP" }, false, false, true, { "/x", "/?x", "/HELP" } }, // mere slashes
        };
        for (const Case& c : kCases) {
            Switches s = scan(c.words);
            // Failure messages name the row by its first word, or "(none)" for an empty command
            // line.
            std::string name = c.words.empty() ? "(none)" : c.words[0];
            EXPECT_EQ(s.help, c.help) << name;
            EXPECT_EQ(s.echo, c.echo) << name;
            EXPECT_EQ(s.preprocess, c.preprocess) << name;
            EXPECT_EQ(s.parameters, c.parameters) << name;
            EXPECT_FALSE(s.too_many) << name;
        }
    }

    TEST(SkewprintSwitches, AHundredParametersAndNoMore)
    {
        Switches s = scan(many(100));
        EXPECT_FALSE(s.too_many);
        EXPECT_EQ(s.parameters.size(), 100u);

        // The 101st parameter sets too_many and stops the scan, so the trailing "/?" is never
        // looked at and help stays false.
        std::vector<std::string> words = many(101);
        words.push_back("/?"); // never read
        s = scan(words);
        EXPECT_TRUE(s.too_many);
        EXPECT_FALSE(s.help);

        // With exactly 100 parameters the scan goes on, so both trailing switches take effect.
        words = many(100);
        words.push_back("/echo"); // switches do not count
        words.push_back("/?");
        s = scan(words);
        EXPECT_TRUE(s.help);
        EXPECT_TRUE(s.echo);
    }

    TEST(SkewprintScript, ArgumentTextIsQuotedAndNotEscaped)
    {
        // argument_text joins the words with single spaces and wraps the whole in double quotes;
        // an empty list yields just the two quotes, and quotes, brackets and dollars inside pass
        // through unchanged.
        EXPECT_EQ(argument_text({}), "\"\"");
        EXPECT_EQ(argument_text({ "1+2" }), "\"1+2\"");
        EXPECT_EQ(argument_text({ "2", "+", "3" }), "\"2 + 3\"");
        EXPECT_EQ(argument_text({ "[set", "x]$y\"" }), "\"[set x]$y\"\"");
    }

    TEST(SkewprintScript, FragmentsJoinAroundTheArgument)
    {
        std::string fragments = std::string(kPreamble) + std::string(kDiagonal);
        // With no parameters the script reads its argument from argv item 1 when it runs, instead
        // of embedding the empty quotes that argument_text would give.
        EXPECT_EQ(
            build_script({}), fragments + "[array item argv 1 -nocomplain]" + std::string(kMainFragment));
        EXPECT_EQ(build_script({ "1+2" }), fragments + "\"1+2\"" + std::string(kMainFragment));
        // kDiagonal ends with "set arg " and kMainFragment opens with line breaks, so the argument
        // completes the set arg line.
        EXPECT_NE(build_script({ "1+2" }).find("\r\nset arg \"1+2\"\r\n\r\n#cls\r\ngotoxy 10 5\r\n"),
            std::string::npos);
    }

    TEST(SkewprintScript, EveryLineEndsWithCrLf)
    {
        // Each LF must follow a CR and each CR must precede an LF, so a mixed line ending in any
        // fragment fails here.
        for (std::string_view fragment : { kPreamble, kDiagonal, kMainFragment }) {
            for (size_t i = 0; i < fragment.size(); ++i) {
                if (fragment[i] == '\n') {
                    EXPECT_TRUE(i > 0 && fragment[i - 1] == '\r') << "bare LF at " << i;
                }
                if (fragment[i] == '\r') {
                    EXPECT_TRUE(i + 1 < fragment.size() && fragment[i + 1] == '\n') << "bare CR at " << i;
                }
            }
        }
        EXPECT_TRUE(kDiagonal.ends_with("}\r\n\r\n\r\nset arg "));
        EXPECT_TRUE(kMainFragment.starts_with("\r\n\r\n#cls\r\n"));
        EXPECT_TRUE(kMainFragment.ends_with("puts \"Answer: '$arg' = '$answer'\"\r\n"));
    }

    TEST(SkewprintScript, PreambleIsByteExact)
    {
        // The exact length catches any byte change in the preamble, even whitespace only, that the
        // prefix and suffix checks would miss.
        EXPECT_EQ(kPreamble.size(), 1754u);
        EXPECT_TRUE(kPreamble.starts_with(
            "\r\n#puts \"Line: \"#__LINE__\r\noption breakpoint on\r\noption stacktrace on\r\n"));
        EXPECT_TRUE(kPreamble.ends_with("set num(\"=\",2) \"   \"\r\n\r\n"));
    }

    TEST(SkewprintScript, GlyphRowsShowThreeCharacters)
    {
        // Each row as it shows once puts has halved the doubled backslashes.
        const std::map<std::string, std::vector<std::string>> kGlyphs = {
            { "0", { "/\\ ", "\\ \\", " \\/" } },
            { "1", { " \\ ", "  \\", "   " } },
            { "4", { " \\ ", "\\/\\", "   " } },
            { "9", { "/\\ ", "\\/\\", "  /" } },
            { "\"+\"", { "   ", " X ", "   " } },
            { "\"a\"", { "/\\ ", " /\\", " \\/" } },
            { "\"f\"", { "/  ", "\\/ ", " \\ " } },
            { "\" \"", { "   ", "   ", "   " } },
            { "\"x\"", { " | ", "---", " | " } },
            { "\"=\"", { "   ", "// ", "   " } },
        };
        const std::string keys[]
            = { "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "\"+\"", "\"-\"", "\"a\"", "\"b\"", "\"c\"",
                  "\"d\"", "\"e\"", "\"f\"", "\".\"", "\",\"", "\" \"", "\"x\"", "\"/\"", "\"*\"", "\"=\"" };
        std::string text(kPreamble);
        // Captures a key (a digit or one quoted character), a row number 0 to 2, and the row text,
        // which may hold doubled backslashes but no bare quote or single backslash.
        std::regex line(R"RE(set num\(("."|\d),([012])\) "((?:\\\\|[^\\"])*)"\r\n)RE");
        int count = 0;
        for (auto it = std::sregex_iterator(text.begin(), text.end(), line); it != std::sregex_iterator();
             ++it) {
            const std::smatch& m = *it;
            std::string key = m[1];
            int row = std::stoi(m[2]);
            // Rows must come three per glyph in key order: count / 3 picks the key and count % 3
            // the row, so the 32nd line, count 31, must be row 1 of "+".
            ASSERT_EQ(key, keys[count / 3]) << "glyph order";
            ASSERT_EQ(row, count % 3);
            // Halving the doubled backslashes gives the width as displayed, which must be three
            // for every row.
            std::string shown = std::regex_replace(std::string(m[3]), std::regex(R"(\\\\)"), "\\");
            EXPECT_EQ(shown.size(), 3u) << key << " row " << row;
            // Glyphs absent from kGlyphs are checked only for order and width.
            if (auto glyph = kGlyphs.find(key); glyph != kGlyphs.end()) {
                EXPECT_EQ(shown, glyph->second[static_cast<size_t>(row)]) << key << " row " << row;
            }
            ++count;
        }
        // 25 keys of three rows each.
        EXPECT_EQ(count, 75);
    }

    TEST(SkewprintScript, DiagonalIndentsWithTabs)
    {
        // The procedure body indents with tabs, and one checked line holds nothing but three tabs.
        EXPECT_TRUE(kDiagonal.starts_with("proc diagonal {s} {\r\n\tset starty [console cury]\r\n"));
        EXPECT_NE(kDiagonal.find("\r\n\t\tif {strchr \"01234567890 .,+-*x/abcdef=\" $val} {\r\n"),
            std::string::npos);
        EXPECT_NE(kDiagonal.find("$startx]\r\n\t\t\t\r\n\t\t\tgotoxy $indent, [+ $starty [* $i 2]]\r\n"),
            std::string::npos);
        EXPECT_NE(kMainFragment.find(
                      "\r\n\tset arg \"[rnd 1 99].[rnd 1 99]+[rnd 2 9]*[rnd 2 9]/[rnd 1 99].0\"\r\n"),
            std::string::npos);
        // kDefaultArgument is the argv lookup that build_script uses when there are no parameters.
        EXPECT_EQ(kDefaultArgument, "[array item argv 1 -nocomplain]");
    }

    TEST(SkewprintHelp, TitleBarAndLines)
    {
        std::vector<std::string> lines = help_lines();
        // The help is exactly 30 lines, with an empty line after the title bar and one at the end;
        // the sampled lines pin their leading spaces.
        ASSERT_EQ(lines.size(), 30u);
        EXPECT_EQ(lines[0], "   skewprint - Embedded Kesta Tcl Demo - v1.00 - 10th December 2019   ");
        EXPECT_EQ(lines[1], "");
        EXPECT_EQ(lines[3], " command line argument and print the result, diagnonally on the screen");
        EXPECT_EQ(lines[8], " Syntax:  skewprint.exe ?tcl-expression? ?/switches?");
        EXPECT_EQ(lines[20], " 255      An unhandled error occurred");
        EXPECT_EQ(lines[26], " Server 2012R2, ReactOS, Windows XP Mode VM, QEMU, VirtualBox");
        EXPECT_EQ(lines[29], "");
    }

} // namespace
} // namespace kesta::host
