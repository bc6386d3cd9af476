// The console layer: colours, the screen model, plain and terminal output, keys.
#include "console_fixture.h"

#include <cstring>

namespace kesta {
namespace {

    using testing::ConsoleFixture;
    namespace keys = platform::keys;

    // Names match without regard to case, and "gray"/"grey" spellings both count; digits are read
    // as a number whose low eight bits are kept, so 300 becomes 300 - 256 = 44 and -1 becomes 255;
    // "1.5" keeps its whole part, while unknown names and text that is not a number ("1.2.3",
    // "12a") fall back to 7, the same value as an unknown name like "orange".
    TEST(ColourValue, NamesNumbersAndTheRest)
    {
        struct Case {
            const char* text;
            int value;
        };
        constexpr Case kCases[] = {
            { "yellow", 14 },
            { "YELLOW", 14 },
            { "14", 14 },
            { "orange", 7 },
            { "purple", 7 },
            { "300", 44 },
            { "", 0 },
            { "black", 0 },
            { "gray", 7 },
            { "Grey", 7 },
            { "darkgray", 8 },
            { "DarkGrey", 8 },
            { "darkyellow", 6 },
            { "white", 15 },
            { "-1", 255 },
            { "1.5", 1 },
            { "1.2.3", 7 },
            { "12a", 7 },
        };
        for (const Case& c : kCases)
            EXPECT_EQ(colour_value(c.text), c.value) << c.text;
        // A background is the colour value moved into the high four bits: blue is 9, giving 9 * 16
        // = 0x90.
        EXPECT_EQ(background_value("blue"), 0x90);
        EXPECT_EQ(background_value("white"), 0xF0);
        // The shift is masked to one byte, so 300 first becomes 44, and then 44 * 16 = 704 keeps
        // only its low byte.
        EXPECT_EQ(background_value("300"), (44 * 16) & 0xFF);
    }

    TEST(TerminalCodes, AttributesBecomeColourSequences)
    {
        EXPECT_EQ(platform::attribute_sequence(7), "\x1b[0m"); // the terminal's own colours
        // The low four bits pick the foreground and the high four the background: 0x4F gives
        // foreground 15 as 97 and background 4 as 41, while background 0 (as in 14) becomes 49,
        // the terminal's default background.
        EXPECT_EQ(platform::attribute_sequence(0x4F), "\x1b[0;97;41m");
        EXPECT_EQ(platform::attribute_sequence(14), "\x1b[0;93;49m");
        EXPECT_EQ(platform::attribute_sequence(112), "\x1b[0;30;47m");
        EXPECT_EQ(platform::attribute_sequence(0x1C), "\x1b[0;91;44m");
        // Bytes above 127 go through the code page 437 table to UTF-8, and ASCII passes unchanged.
        EXPECT_EQ(platform::cp437_to_utf8(201), "\u2554");
        EXPECT_EQ(platform::cp437_to_utf8(219), "\u2588");
        EXPECT_EQ(platform::cp437_to_utf8('A'), "A");
    }

    TEST(KeyDecoder, SequencesBecomeRuntimeKeyCodes)
    {
        struct Case {
            const char* bytes;
            std::deque<int> keys;
        };
        // Cursor and editing keys come out as two codes, Extended then the key; most function keys
        // come out as Function then the key, so "\x1b[21~" gives F1 + 9, while F12 uses Extended.
        // An Escape followed by a byte that does not start a sequence is kept as its own key.
        const Case kCases[] = {
            { "a", { 'a' } }, { "\r", { keys::Enter } }, { "\n", { keys::Enter } },
            { "\r\n", { keys::Enter } }, // one Enter from a file's line end
            { "\x7f", { keys::Backspace } }, { "\x1b[A", { keys::Extended, keys::Up } },
            { "\x1b[B", { keys::Extended, keys::Down } }, { "\x1b[5~", { keys::Extended, keys::PageUp } },
            { "\x1b[6~", { keys::Extended, keys::PageDown } }, { "\x1b[H", { keys::Extended, keys::Home } },
            { "\x1b[4~", { keys::Extended, keys::End } }, { "\x1bOF", { keys::Extended, keys::End } },
            { "\x1b[1;5C", { keys::Extended, keys::Right } }, { "\x1bOP", { keys::Function, keys::F1 } },
            { "\x1b[21~", { keys::Function, keys::F1 + 9 } }, { "\x1b[24~", { keys::Extended, keys::F12 } },
            { "\x1bx", { keys::Escape, 'x' } }, { "\x1b\x1b[A", { keys::Escape, keys::Extended, keys::Up } },
            { "\x1b[99;9R", {} }, // a stray cursor report
        };
        // A fresh decoder is used for each case so that a half-read sequence cannot leak into the
        // next one.
        for (const Case& c : kCases) {
            platform::KeyDecoder decoder;
            std::deque<int> got;
            for (const char* p = c.bytes; *p; ++p)
                decoder.feed(static_cast<unsigned char>(*p), got);
            // finish flushes anything still held, such as a trailing lone Escape, into the output.
            decoder.finish(got);
            // The message starts at the second byte, so the leading Escape of most cases is not
            // printed.
            EXPECT_EQ(got, c.keys) << c.bytes + 1;
        }
        platform::KeyDecoder decoder;
        std::deque<int> got;
        // A lone 0x1b could start a sequence, so the decoder holds it and reports it as pending
        // instead of emitting it.
        decoder.feed(0x1b, got);
        EXPECT_TRUE(decoder.pending());
        EXPECT_TRUE(got.empty());
        decoder.finish(got); // nothing followed: the Escape key itself
        EXPECT_EQ(got, std::deque<int> { keys::Escape });
    }

    // --- The screen model ------------------------------------------------------------------------

    TEST_F(ConsoleFixture, TextMovesTheCursorAndFillsCells)
    {
        attach(80, 24, false);
        console_write("abc");
        EXPECT_EQ(cursor_x(), 4);
        EXPECT_EQ(cursor_y(), 1);
        // Trace for row 2: "xy" leaves the cursor at 3, the tab moves it to 9, 'z' goes to 9 and
        // the cursor moves to 10, two backspaces bring it back to 8, and 'Q' lands on 8, leaving
        // the cursor at 9.
        console_write("\r\nxy\tz\b\bQ");
        EXPECT_EQ(row(1), "abc");
        EXPECT_EQ(row(2), "xy     Qz"); // the tab fills to column 9; backspace only moves
        EXPECT_EQ(cursor_x(), 9);
        console_write("\n");
        EXPECT_EQ(cursor_x(), 1); // a line feed also returns
        EXPECT_EQ(cursor_y(), 3);
        // A carriage return alone goes back to column 1, so 'b' overwrites 'a'.
        console_write("a\rb");
        EXPECT_EQ(row(3), "b");
    }

    TEST_F(ConsoleFixture, DiagnosticsGoApartWithLineFeedsAfterTheOutputBeforeThem)
    {
        // This first attach is replaced by the target built below, so the fixture's output string
        // gets none of this test's text.
        attach(80, 24, false);
        std::string diagnostics;
        {
            // A target with a diagnostics stream of its own, as standard error is.
            ConsoleTarget target;
            target.sink = [this](std::string_view bytes) {
                writes.emplace_back(bytes);
                return true;
            };
            // The diagnostics stream gets each write marked with "!" in the shared list, so the
            // list shows how the two streams are ordered.
            target.diagnostics = [&](std::string_view bytes) {
                writes.emplace_back("!" + std::string(bytes));
                diagnostics.append(bytes);
                return true;
            };
            console_attach(std::move(target));
        }
        console_write("out");
        // The count is read as a difference so that diagnostics from earlier tests do not matter.
        unsigned before = console_diagnostic_count();
        {
            DiagnosticScope outer;
            DiagnosticScope inner; // scopes nest
            // Inside a scope, text goes to the diagnostics stream with "\r\n" written as "\n", and
            // none of it reaches the screen model.
            console_write("Error: one\r\n");
            set_text_attr(0x0C);
            console_write("two\r\n");
            reset_colour();
        }
        console_write("\r\nmore");
        // Two nested scopes add one to the count, not two, and leaving them restores the default
        // attribute 7 even though 0x0C was set inside.
        EXPECT_EQ(diagnostics, "Error: one\ntwo\n");
        EXPECT_EQ(console_diagnostic_count(), before + 1);
        ASSERT_GE(writes.size(), 3u);
        EXPECT_EQ(writes[0], "out"); // written before the diagnostic, in order
        EXPECT_EQ(writes.back(), "\r\nmore");
        EXPECT_EQ(row(1), "out"); // the model holds only what standard output shows
        EXPECT_EQ(row(2), "more");
        EXPECT_EQ(get_text_attr(), 7);
    }

    TEST_F(ConsoleFixture, TextWrapsAtTheWidthAndScrollsAtTheBottom)
    {
        attach(10, 3, false);
        // Twelve characters on a 10-wide screen: the first ten fill row 1 and the last two wrap to
        // row 2.
        console_write("0123456789AB");
        EXPECT_EQ(row(1), "0123456789");
        EXPECT_EQ(row(2), "AB");
        console_write("\r\n");
        EXPECT_EQ(cursor_y(), 3);
        // The "\n" on the bottom row scrolls everything up by one, so "line4" is written on row 3
        // again.
        console_write("line3\nline4");
        EXPECT_EQ(row(1), "AB"); // one row scrolled away
        EXPECT_EQ(row(2), "line3");
        EXPECT_EQ(row(3), "line4");
        gotoxy(10, 3);
        // Writing the bottom-right cell wraps and scrolls at once instead of leaving the cursor
        // past the edge, so "line4    Z" moves up to row 2 and the cursor stays on row 3.
        console_write("Z"); // the last cell: the console moves on and scrolls at once
        EXPECT_EQ(cursor_x(), 1);
        EXPECT_EQ(cursor_y(), 3);
        EXPECT_EQ(row(2), "line4    Z");
        EXPECT_EQ(row(3), "");
    }

    TEST_F(ConsoleFixture, GotoxyCountsFromOneAndStaysOnTheScreen)
    {
        attach(80, 24, false);
        struct Case {
            int x, y, want_x, want_y;
        };
        // Each coordinate is clamped to 1..width or 1..height on its own, so 0 and negative values
        // give 1 and values that are too large give 80 or 24.
        constexpr Case kCases[] = {
            { 0, 0, 1, 1 },
            { 1, 1, 1, 1 },
            { -5, 3, 1, 3 },
            { 7, 4, 7, 4 },
            { 80, 24, 80, 24 },
            { 200, 99, 80, 24 },
        };
        for (const Case& c : kCases) {
            gotoxy(c.x, c.y);
            EXPECT_EQ(cursor_x(), c.want_x) << c.x << "," << c.y;
            EXPECT_EQ(cursor_y(), c.want_y) << c.x << "," << c.y;
        }
        gotoxy(5, 3);
        console_write("X");
        EXPECT_EQ(screen_cell(5, 3), "X");
    }

    TEST_F(ConsoleFixture, PlainOutputIsTheTextAloneInOrder)
    {
        attach(80, 24, false);
        console_write("one\n");
        gotoxy(10, 10);
        set_text_attr(0x1E);
        console_printf("%s-%d\t", "two", 2);
        // Without ANSI, cursor moves, colours, clears, titles and scrolls send no bytes; they only
        // change the model.
        clear_screen(' ', 4);
        hide_cursor();
        set_title("T");
        scroll_area(1, 1, 10, 10, 1);
        clear_to_eol(' ');
        console_write("three\x1b[1mbold\b\r\n");
        // Escape sequences inside the text pass through unchanged, and the tab is written as a
        // tab.
        EXPECT_EQ(output, "one\ntwo-2\tthree\x1b[1mbold\b\r\n");
        EXPECT_EQ(screen_cell(10, 10), " "); // the clear emptied the model
    }

    TEST_F(ConsoleFixture, TerminalOutputDrawsWithEscapeSequences)
    {
        attach(10, 3, true);
        gotoxy(5, 2);
        // The terminal gets the standard cursor position sequence, with the row first.
        EXPECT_EQ(output, "\x1b[2;5H");
        output.clear();
        set_text_attr(14);
        set_text_attr(14); // the terminal already shows it
        console_write("abcdefgh\tx\ty");
        reset_colour();
        // The text starts at column 5 of row 2: "abcdef" fills up to column 10 and wraps with
        // "\r\n". "gh" and a tab reach column 9 for 'x', the second tab can only fill column 10
        // before wrapping, and reset_colour ends with "\x1b[0m".
        EXPECT_EQ(output, "\x1b[0;93;49mabcdef\r\ngh      x \r\ny\x1b[0m"); // a tab stops at the row's end
        output.clear();
        clear_screen(' ', -1);
        // Clearing with -1 moves home and erases the display, with no colour change needed.
        EXPECT_EQ(output, "\x1b[H\x1b[2J");
        output.clear();
        hide_cursor();
        show_cursor();
        // The BEL inside the title is dropped, because BEL ends the title sequence.
        set_title("A\x07title");
        EXPECT_EQ(output, "\x1b[?25l\x1b[?25h\x1b]2;Atitle\x07");
    }

    TEST_F(ConsoleFixture, EscapeSequencesInTextPassWithoutMovingTheCursor)
    {
        attach(80, 24, true);
        set_text_attr(12);
        // Both the SGR sequence and the title sequence are copied to the terminal but take no
        // cells, so X and Y end up in columns 1 and 2.
        console_write("\x1b[1;32mX\x1b]2;t\x07Y");
        EXPECT_EQ(cursor_x(), 3);
        EXPECT_EQ(screen_cell(1, 1), "X");
        EXPECT_EQ(screen_cell(2, 1), "Y");
        output.clear();
        set_text_attr(12); // sent again: the script's own sequence changed the colours
        EXPECT_EQ(output, platform::attribute_sequence(12));
    }

    TEST_F(ConsoleFixture, CharactersTakeCellsAsTheTerminalShowsThem)
    {
        attach(10, 3, true);
        // Split UTF-8 is held between writes until the character is complete, and only then does
        // it take a cell.
        console_write("\xc3\xa9"); // é, split below across two writes as well
        console_write("\xe6");
        console_write("\x97\xa5!");
        EXPECT_EQ(screen_cell(1, 1), "\xc3\xa9");
        // The first cell of a wide character holds its bytes and the second cell is left empty.
        EXPECT_EQ(screen_cell(2, 1), "\xe6\x97\xa5"); // wide: two cells
        EXPECT_EQ(screen_cell(3, 1), "");
        EXPECT_EQ(screen_cell(4, 1), "!");
        EXPECT_EQ(cursor_x(), 5);
        output.clear();
        // 0xC9 0xCD do not form valid UTF-8, so each byte is taken as one code page 437 character
        // and converted when written.
        console_write("\xc9\xcd "); // not UTF-8: code page 437 box drawing, one cell each
        EXPECT_EQ(cursor_x(), 8);
        EXPECT_EQ(output, "\u2554\u2550 ");
    }

    TEST_F(ConsoleFixture, ClearScreenFillsInTheAttributeAndRestoresGrey)
    {
        attach(20, 5, false);
        console_write("text");
        // The whole screen is filled with '#' in attribute 0x1E, the cursor goes home, and the
        // current attribute goes back to 7.
        clear_screen('#', 0x1E);
        EXPECT_EQ(row(1), std::string(20, '#'));
        EXPECT_EQ(screen_cell_attribute(20, 5), 0x1E);
        EXPECT_EQ(cursor_x(), 1);
        EXPECT_EQ(cursor_y(), 1);
        EXPECT_EQ(get_text_attr(), 7);
        set_text_attr(0x20);
        // With -1, the current attribute both fills the screen and stays set afterwards.
        clear_screen(' ', -1); // the current colours
        EXPECT_EQ(screen_cell_attribute(3, 3), 0x20);
        EXPECT_EQ(get_text_attr(), 0x20);
    }

    TEST_F(ConsoleFixture, ClearToEolStopsBeforeTheLastColumn)
    {
        attach(20, 5, false);
        console_write("abcdefghij");
        gotoxy(3, 1);
        // From column 3, columns 3 to 19 are filled, which is 17 dots; column 20 is left alone,
        // and the cursor ends there.
        clear_to_eol('.');
        EXPECT_EQ(row(1), "ab.................");
        EXPECT_EQ(cursor_x(), 20);
        EXPECT_EQ(cursor_y(), 1);
        gotoxy(1, 2);
        clear_to_eol(0); // 0 fills with spaces
        EXPECT_EQ(row(2), "");
        EXPECT_EQ(output, "abcdefghij"); // plain output: the model alone changes
    }

    TEST_F(ConsoleFixture, ScrollAreaMovesTheRectangleAndFillsWithGreySpaces)
    {
        attach(10, 4, false);
        console_write("aaaaaaaaaa");
        console_write("bbbbbbbbbb");
        console_write("cccccccccc");
        console_write("dddddddd");
        // The vacated top row of the rectangle becomes spaces in attribute 8, and row 4, which is
        // outside the rectangle, is unchanged.
        scroll_area(2, 1, 3, 3, 1); // columns 2-4, rows 1-3, down by one
        EXPECT_EQ(row(1), "a   aaaaaa");
        EXPECT_EQ(row(2), "baaabbbbbb");
        EXPECT_EQ(row(3), "cbbbcccccc");
        EXPECT_EQ(row(4), "dddddddd");
        EXPECT_EQ(screen_cell_attribute(2, 1), 8);
        // Moving up by two brings the old row 3 cells ("bbb") to row 1 and fills rows 2 and 3 with
        // spaces.
        scroll_area(2, 1, 3, 3, -2); // up by two
        EXPECT_EQ(row(1), "abbbaaaaaa");
        EXPECT_EQ(row(2), "b   bbbbbb");
        // Only columns 9-10 of row 4 are left after clipping; those cells were already blank, so
        // only their attribute shows the fill.
        scroll_area(9, 4, 50, 50, 1); // clipped to the screen
        EXPECT_EQ(row(4), "dddddddd");
        EXPECT_EQ(screen_cell_attribute(9, 4), 8);
    }

    TEST_F(ConsoleFixture, ScrollAreaRedrawsTheTerminal)
    {
        attach(4, 2, true);
        console_write("ab");
        output.clear();
        scroll_area(1, 1, 2, 2, 1);
        // Each row of the rectangle is redrawn by positioning to it, sending a colour only when it
        // differs from the last one sent, and then writing the cells; at the end, the cursor goes
        // back to where it was, (3,1).
        EXPECT_EQ(output, "\x1b[1;1H\x1b[0;90;49m  \x1b[2;1H\x1b[0mab\x1b[1;3H");
    }

    TEST_F(ConsoleFixture, ReadScreenGivesRowsOfEightyWithoutTrailingSpaces)
    {
        // The model is read as one run of cells taken 80 at a time, whatever the real width is.
        attach(100, 50, false);
        EXPECT_EQ(read_screen(), "");
        console_write("top");
        gotoxy(1, 2);
        console_write("second");
        // The real width is 100, but the text is cut every 80 cells.
        std::string expected = "top" + std::string(77, ' ') + "\r\n" + std::string(20, ' ') + "second";
        // Row 1 fills the first 80-cell line, and its cells 81-100 (20 spaces) start the next
        // line, ahead of "second"; trailing spaces at the end of the whole text are dropped.
        EXPECT_EQ(read_screen(), expected);
        // Row 41 starts at cell 40 * 100 + 1 = 4001, past the 4000 cells that are read, so the
        // result does not change.
        gotoxy(1, 41); // beyond the first 4000 cells
        console_write("x");
        EXPECT_EQ(read_screen(), expected);
    }

    TEST_F(ConsoleFixture, CursorShapeAndTextInfo)
    {
        attach(80, 24, false);
        EXPECT_TRUE(cursor_visible());
        // show_cursor on a cursor that was never hidden reports size 50, but after a hide and a
        // show the size is 25.
        show_cursor(); // never hidden: size 50
        EXPECT_EQ(cursor_size(), 50);
        console_detach();
        attach(80, 24, false);
        hide_cursor();
        EXPECT_FALSE(cursor_visible());
        show_cursor();
        EXPECT_EQ(cursor_size(), 25);

        // A null pointer gives 0 and nothing is filled in.
        EXPECT_EQ(get_text_info(nullptr), 0);
        gotoxy(7, 4);
        set_text_attr(0x1F);
        TextInfo info;
        ASSERT_EQ(get_text_info(&info), 1);
        // The window corners are the width and height less one, counted from zero, and the last
        // four bytes are the height, the width and the cursor column and row.
        const std::uint8_t expected[11] = { 0, 0, 79, 23, 0x1F, 0, 255, 24, 80, 7, 4 };
        EXPECT_EQ(sizeof info, 11u);
        EXPECT_EQ(std::memcmp(&info, expected, 11), 0);
    }

    TEST_F(ConsoleFixture, WindowOperationsFailOnATerminal)
    {
        attach(80, 24, true);
        // On a terminal, window border, maximize and fullscreen requests return 0, while
        // visibility still reports 1.
        EXPECT_EQ(window_borders(1), 0);
        EXPECT_EQ(window_borders(0), 0);
        EXPECT_EQ(window_maximize(), 0);
        EXPECT_EQ(window_fullscreen(), 0);
        EXPECT_EQ(window_visible(), 1);
        reset_title();
        EXPECT_EQ(get_title(), "Kesta");
    }

    TEST_F(ConsoleFixture, LongTextsAreWrittenInPieces)
    {
        attach(80, 24, false);
        // Text is written in pieces of at most 52224 bytes, so 100 bytes over the limit take a
        // second write.
        std::string text(52224 + 100, 'x');
        EXPECT_TRUE(SafeWriteFile(text));
        ASSERT_EQ(writes.size(), 2u);
        EXPECT_EQ(writes[0].size(), 52224u);
        EXPECT_EQ(writes[1].size(), 100u);
        writes.clear();
        // Exactly 52224 bytes still fit in one write.
        EXPECT_TRUE(SafeWriteFile(std::string(52224, 'y')));
        EXPECT_EQ(writes.size(), 1u);
    }

    TEST_F(ConsoleFixture, ConsolePrintfCutsAtItsBuffer)
    {
        attach(80, 24, false);
        EXPECT_EQ(console_printf("%d-%s", 42, "x"), 4);
        EXPECT_EQ(output, "42-x");
        output.clear();
        std::string big(20000, 'z');
        // Formatted text is cut to 10203 bytes, and the return value is the number of bytes
        // written, not the length asked for.
        EXPECT_EQ(console_printf("%s", big.c_str()), 10203);
        EXPECT_EQ(output.size(), 10203u);
        // Empty text writes nothing and returns 0.
        EXPECT_EQ(console_write(""), 0);
    }

    TEST_F(ConsoleFixture, CloseThenWriteInitialisesAgain)
    {
        attach(80, 24, false);
        console_close();
        EXPECT_FALSE(console_initialised());
        // After console_close, a write sets the console up again and still reaches the attached
        // sink.
        console_write("again");
        EXPECT_TRUE(console_initialised());
        EXPECT_EQ(output, "again");
    }

    TEST_F(ConsoleFixture, WriteFailureIsReported)
    {
        ConsoleTarget target;
        // A sink that returns false makes SafeWriteFile fail and console_write report 0 bytes.
        target.sink = [](std::string_view) { return false; };
        console_attach(std::move(target));
        EXPECT_FALSE(SafeWriteFile("x"));
        EXPECT_EQ(console_write("x"), 0);
    }

    // --- Keys ------------------------------------------------------------------------------------

    TEST_F(ConsoleFixture, WaitKeyPrintsThePromptAndALineEnd)
    {
        attach(80, 24, false, { 'y', keys::Extended, keys::PageDown });
        EXPECT_EQ(wait_key_prompt("Go? "), 'y');
        EXPECT_EQ(output, "Go? \r\n");
        output.clear();
        // With an empty prompt and false, nothing is printed, and the Extended prefix comes back
        // alone; its key code is left for the next read.
        EXPECT_EQ(wait_key("", false), keys::Extended);
        EXPECT_EQ(read_key(), keys::PageDown); // the second code of an extended key
        EXPECT_EQ(output, "");
        // Once the script is used up, every read and poll gives Escape.
        EXPECT_EQ(read_key(), keys::Escape); // the end of input, as often as asked
        EXPECT_EQ(poll_key(10), keys::Escape);
    }

    TEST_F(ConsoleFixture, KeyWaitingPeeksWithoutTaking)
    {
        attach(80, 24, false, { 'a', 'b' });
        EXPECT_TRUE(key_waiting());
        EXPECT_TRUE(key_waiting());
        EXPECT_EQ(read_key(), 'a');
        // flush_keys leaves the scripted keys in place, so 'b' is still read next.
        flush_keys(); // scripted keys are input, not type-ahead: kept
        EXPECT_EQ(read_key(), 'b');
        EXPECT_TRUE(key_waiting()); // the end of input is always ready
    }

} // namespace
} // namespace kesta
