// Console commands on the screen model: what they draw, where the cursor and the colours end
// up, what keys they take and what they answer.

#include "commands/message_box.h"
#include "console_fixture.h"
#include "test_interp.h"

#include <gtest/gtest.h>

namespace {

using namespace kesta;
using kesta::testing::TestInterp;
namespace keys = kesta::platform::keys;

// Each test starts on an 80 x 24 screen model with no keys waiting. The interpreter t is shared by
// every script a test runs.
class ConsoleCommands : public kesta::testing::ConsoleFixture {
protected:
    void SetUp() override { attach(80, 24, false); }
    // Attaches again with keys to read.
    void with_keys(std::deque<int> keys) { attach(80, 24, false, std::move(keys)); }
    // Characters become unsigned codes, so bytes above 127 do not turn into negative keys.
    static std::deque<int> typed(std::string_view text)
    {
        std::deque<int> keys;
        for (char c : text)
            keys.push_back(static_cast<unsigned char>(c));
        return keys;
    }
    int run(std::string_view script) { return t.eval(script); }
    // Fails the case, naming the script and the error message, when the script does not end Ok,
    // and still returns its result.
    std::string answer(std::string_view script)
    {
        EXPECT_EQ(run(script), Ok) << script << ": " << t.error_message();
        return t.result();
    }

    TestInterp t;
};

TEST_F(ConsoleCommands, GotoxyMovesTheCursorThatConsoleReports)
{
    struct Case {
        std::string_view script;
        int x, y;
    };
    // Coordinates below 1 are raised to 1, and printing moves the cursor: "abc" written at column
    // 12 leaves it at 12+3 = 15.
    const Case cases[] = {
        { "gotoxy 7 4", 7, 4 },
        { "gotoxy 5, 3", 5, 3 }, // the comma ends the number
        { "gotoxy 0 -2", 1, 1 },
        { "gotoxy 12 9; puts -nonewline abc", 15, 9 },
    };
    for (const auto& c : cases) {
        ASSERT_EQ(run(c.script), Ok) << c.script;
        EXPECT_EQ(answer("console curx"), std::to_string(c.x)) << c.script;
        EXPECT_EQ(answer("console cury"), std::to_string(c.y)) << c.script;
    }
    EXPECT_EQ(run("gotoxy 5"), Stop);
    EXPECT_EQ(run("gotoxy 1 2 3"), Stop);
}

TEST_F(ConsoleCommands, TextcolorChangesOnlyWhatItIsGiven)
{
    struct Case {
        std::string_view script;
        int attribute;
    };
    // The attribute is background * 16 + foreground; here red is 12, blue 9, yellow 14, green 10
    // and white 15. So "red blue" is 9*16+12 = 0x9C. "-" keeps that half, and a bare textcolor or
    // an unknown name gives 7.
    const Case cases[] = {
        { "textcolor yellow", 14 },
        { "textcolor red blue", 0x9C },
        { "textcolor red blue; textcolor yellow", 0x9E }, // the blue background stays
        { "textcolor red blue; textcolor - green", 0xAC },
        { "textcolor red blue; textcolor white -", 0x9F },
        { "textcolor red blue; textcolor", 7 },
        { "textcolor 300", 12 }, // 300 is 44 within 8 bits; its low 4 bits are the foreground
        { "textcolor orange", 7 },
    };
    for (const auto& c : cases) {
        // A bare textcolor runs first, so every case starts from attribute 7.
        ASSERT_EQ(run("textcolor; " + std::string(c.script)), Ok) << c.script;
        EXPECT_EQ(get_text_attr(), c.attribute) << c.script;
        EXPECT_EQ(answer("console attribute"), std::to_string(c.attribute)) << c.script;
    }
    EXPECT_EQ(run("textcolor yellow; puts -nonewline x"), Ok);
    EXPECT_EQ(screen_cell_attribute(1, 1), 14);
}

TEST_F(ConsoleCommands, NewlineWritesLineBreaks)
{
    // A negative count writes as many breaks as its size, and 0 writes none.
    const std::pair<std::string_view, std::string_view> cases[] = {
        { "newline", "\r\n" },
        { "newline 2", "\r\n\r\n" },
        { "newline -2", "\r\n\r\n" },
        { "newline 0", "" },
    };
    for (const auto& [script, bytes] : cases) {
        // Clearing the captured output and flushing after each script leaves only that script's
        // bytes to compare.
        output.clear();
        ASSERT_EQ(run(script), Ok);
        console_flush();
        EXPECT_EQ(output, bytes) << script;
    }
}

TEST_F(ConsoleCommands, ClsAndClreol)
{
    // clreol at column 3 erases from the cursor on, leaving "ab". cls then empties the screen,
    // puts the cursor at 1,1 and restores attribute 7.
    run("gotoxy 1 1; puts -nonewline abcdef; gotoxy 3 1; clreol");
    EXPECT_EQ(row(1), "ab");
    run("textcolor red; cls");
    EXPECT_EQ(row(1), "");
    EXPECT_EQ(answer("console curx") + "," + answer("console cury"), "1,1");
    EXPECT_EQ(get_text_attr(), 7);
    // The fill character and colour cover the whole screen; the bottom-right cell takes attribute
    // 9, while the current attribute goes back to 7.
    run("cls * blue");
    EXPECT_EQ(row(24), std::string(80, '*'));
    EXPECT_EQ(screen_cell_attribute(80, 24), 9);
    EXPECT_EQ(get_text_attr(), 7);
    run("cls -x");
    EXPECT_EQ(row(1), "");
}

TEST_F(ConsoleCommands, BoxDrawsFramesAndLines)
{
    // x 2, y 2, 4 wide and 3 high covers columns 2 to 5 on rows 2 to 4, drawn in the given
    // colours. The current attribute is then restored.
    run("box 2 2 4 3 red blue");
    EXPECT_EQ(row(2), " ╔══╗");
    EXPECT_EQ(row(3), " ║  ║");
    EXPECT_EQ(row(4), " ╚══╝");
    EXPECT_EQ(screen_cell_attribute(2, 2), 0x9C);
    EXPECT_EQ(get_text_attr(), 7);

    run("cls; box 1 1 2 2 -solid"); // raised to 3 x 3
    EXPECT_EQ(row(1), "███");
    EXPECT_EQ(row(3), "███");
    EXPECT_EQ(row(4), "");

    // The option is taken in any case; without fill the inside keeps "yz" and only the frame
    // overwrites the edges.
    run("cls; gotoxy 1 2; puts -nonewline xyzw; box 1 1 4 3 -NOFILL");
    EXPECT_EQ(row(2), "║yz║");

    // A width of 0 draws a vertical line, a height of 0 a horizontal one, and both 0 draw nothing.
    run("cls; box 2 1 0 2; box 1 4 3 0; box 1 6 0 0");
    EXPECT_EQ(row(1), " ║");
    EXPECT_EQ(row(2), " ║");
    EXPECT_EQ(row(4), "═══");
    EXPECT_EQ(row(6), "");
    EXPECT_EQ(run("box 1 1 3"), Stop);
}

TEST_F(ConsoleCommands, ConsoleSubcommands)
{
    EXPECT_EQ(answer("console width") + "x" + answer("console height"), "80x24");
    // Subcommand names are matched without regard to case.
    EXPECT_EQ(answer("console HIDDEN"), "0"); // no terminal window here
    EXPECT_EQ(answer("console set_title Hello"), "1");
    EXPECT_EQ(answer("console get_title"), "Hello");
    EXPECT_EQ(answer("console move 1 2 3 4"), "1");
    EXPECT_EQ(answer("console showcursor"), "0");
    EXPECT_EQ(answer("console hidecursor"), "0");
    EXPECT_FALSE(cursor_visible());

    struct Failure {
        std::string_view script;
        std::string_view message;
    };
    // A missing argument is reported as an invalid subcommand, except for move, whose message
    // differs.
    const Failure failures[] = {
        { "console frobnicate", "console: Invalid command 'frobnicate'" },
        { "console scroll 1 2", "console: Invalid command 'scroll'" },
        { "console set_title", "console: Invalid command 'set_title'" },
        { "console move", "console move: Invalid command" },
    };
    for (const auto& f : failures) {
        EXPECT_EQ(run(f.script), Error) << f.script;
        EXPECT_EQ(t.error_message(), f.message) << f.script;
    }
    EXPECT_EQ(run("console"), Stop);
}

TEST_F(ConsoleCommands, ConsoleScrollMovesAnArea)
{
    // Scrolling the area 1,1 to 10,3 moves each of its rows down one and leaves row 1 empty.
    run("gotoxy 1 1; puts -nonewline top; gotoxy 1 2; puts -nonewline next; console scroll 1 1 10 3");
    EXPECT_EQ(row(1), "");
    EXPECT_EQ(row(2), "top");
    EXPECT_EQ(row(3), "next");
}

TEST_F(ConsoleCommands, ScreenAnswersWidthAndHeightOnly)
{
    EXPECT_NE(answer("screen width"), "0");
    EXPECT_EQ(run("screen depth"), Error);
    EXPECT_EQ(t.error_message(), "screen depth: Invalid subcommand");
    EXPECT_EQ(run("screen"), Stop);
}

TEST_F(ConsoleCommands, KeyCommands)
{
    struct Case {
        std::deque<int> keys;
        std::string_view script;
        std::string_view result;
    };
    // An extended key reads as two codes, 224 and then 72 for Up, and -lower wins over -upper.
    // pause -Quiet leaves its key for getkey. With a message, pause consumes 'k', so getkey reads
    // 'j'.
    const Case cases[] = {
        { { 'a' }, "getkey", "a" },
        { { 'a' }, "getkey -integer -UPPER", "65" },
        { { '1' }, "getkey -integer -upper", "49" },
        { { 'A' }, "getkey -lower -upper", "a" }, // -lower wins
        { { keys::Extended, keys::Up }, "format {%s %s} [getkey -integer] [getkey -integer]", "224 72" },
        { { 'x' }, "inkey", "120" },
        { { 'q' }, "waitkey 100", "113" },
        { { 'q' }, "waitkey -flush", "" },
        { { 'k' }, "pause -Quiet; getkey", "k" }, // the key stays for the next read
        { { 'k', 'j' }, "pause Go; getkey", "j" },
    };
    for (const auto& c : cases) {
        // Attaching again for each case gives every script a fresh key queue.
        with_keys(c.keys);
        EXPECT_EQ(answer(c.script), c.result) << c.script;
    }
    with_keys(typed("z"));
    output.clear();
    run("pause");
    console_flush();
    // A bare pause writes its default message and a line break.
    EXPECT_EQ(output, "Press a key...\r\n");
}

TEST_F(ConsoleCommands, InputEditsALine)
{
    struct Case {
        std::deque<int> keys;
        std::string_view script;
        std::string_view result;
        std::string_view key;
    };
    // The variable takes the code of the key that ended the input: Enter 13, Tab 9, Escape 27, 3,
    // 26, and 15104 for F1. All but Enter and Tab give an empty result, and F10 acts as Escape. A
    // limit of 2 drops the third character. An empty queue reads as Escape.
    const Case cases[] = {
        { { 'a', 'b', keys::Backspace, 'c', keys::Enter }, "input -var k", "ac", "13" },
        { { 'a', 'b', 'c', keys::Enter }, "input 2 -var k", "ab", "13" },
        { { 'a', keys::Tab }, "input -var k", "a", "9" },
        { { keys::Enter }, "input 10 default -var k", "", "10" }, // the default is only shown
        { { 'a', keys::Escape }, "input -var k", "", "27" }, { { 'a', 3 }, "input -var k", "", "3" },
        { { 'a', 26 }, "input -var k", "", "26" },
        { { 'a', keys::Function, keys::F1 }, "input -var k", "", "15104" },
        { { 'a', keys::Function, 68 }, "input -var k", "", "27" }, // F10 is Escape
        { { 'a', keys::Extended, keys::Left, 'b', keys::Enter }, "input -var k", "ab", "13" },
        { {}, "input -var k", "", "27" }, // the end of input reads as Escape
    };
    for (const auto& c : cases) {
        with_keys(c.keys);
        EXPECT_EQ(answer(c.script), c.result) << c.script;
        EXPECT_EQ(t.var("k"), c.key) << c.script;
    }
}

TEST_F(ConsoleCommands, InputDrawsItsFieldAndEchoes)
{
    with_keys({ 'x', 'y', keys::Enter });
    // The 6-column field starts at column 3. The typed "xy" shows as "**", the rest of the default
    // text stays under the untyped part, and the whole field takes attribute 0x1E, background 1
    // with yellow 14.
    run("gotoxy 3 2; input 6 defaultlong -f yellow -b 1 -password -crlf");
    EXPECT_EQ(row(2), "  **faul");
    EXPECT_EQ(screen_cell_attribute(3, 2), 0x1E);
    EXPECT_EQ(screen_cell_attribute(8, 2), 0x1E);
    EXPECT_EQ(get_text_attr(), 7);
    EXPECT_EQ(answer("console cury"), "3"); // -crlf ends the line
}

TEST_F(ConsoleCommands, InputBoxIsAPromptLine)
{
    // The title goes in brackets before the prompt on the cursor's row. A third word is the
    // starting text that the keys edit, so Backspace on "abc" then Z gives "abZ".
    with_keys(typed("xy\r"));
    EXPECT_EQ(answer("inputbox Name: Who"), "xy");
    EXPECT_EQ(row(1), "[Who] Name: xy");
    with_keys({ keys::Backspace, 'Z', keys::Enter });
    EXPECT_EQ(answer("inputbox Name: Who abc -x 10 -y 5"), "abZ");
    with_keys({ 'a', keys::Escape });
    EXPECT_EQ(answer("inputbox"), "");
    with_keys({ 's', keys::Enter });
    run("cls; inputbox Secret T -password");
    EXPECT_EQ(row(1), "[T] Secret *");
    EXPECT_EQ(run("inputbox -q"), Error);
    EXPECT_EQ(t.error_message(), "inputbox: Unknown option '-q'");
}

TEST_F(ConsoleCommands, MsgBoxDrawsAndAnswersTheDefaultButton)
{
    // The box is sized to its title and text. With one OK button and no keys to read, the default
    // button's answer, 1, comes back at once.
    EXPECT_EQ(answer("msgbox Hello Greeting"), "1");
    EXPECT_EQ(row(1), "╔═ Greeting ═══╗");
    EXPECT_EQ(row(2), "║ Hello        ║");
    EXPECT_EQ(row(3), "║              ║");
    EXPECT_EQ(row(4), "║    [ OK ]    ║");
    EXPECT_EQ(row(5), "╚══════════════╝");
    // Flag 4 gives Yes/No, and Yes answers 6; empty text answers 0.
    EXPECT_EQ(answer("msgbox Sure? - 4"), "6"); // Yes/No: Yes is the default
    EXPECT_EQ(answer("msgbox {}"), "0");
    EXPECT_EQ(run("msgbox"), Stop);
}

TEST(MessageBox, ButtonsAndKeys)
{
    struct Case {
        unsigned long flags;
        std::vector<int> keys; // 1000 + n: the second code of an extended key n
        int answer;
    };
    // The low bits choose the buttons, and 0x100 makes the second button the default. Flags 1 give
    // two buttons, where Escape answers 2 and Tab moves to the second. Flags 3 take 'n' as 7. A
    // letter key picks a button directly, as 't' gives 10 and 'c' gives 11 under flags 6. Keys
    // that match no button, such as 'x', do nothing.
    const Case cases[] = {
        { 0, { keys::Enter }, 1 },
        { 0, { keys::Escape }, 1 },
        { 1, { keys::Escape }, 2 },
        { 1, { keys::Tab, keys::Enter }, 2 },
        { 1 | 0x100, { keys::Enter }, 2 }, // second button by default
        { 1 | 0x100, { 1000 + keys::Right, ' ' }, 1 },
        { 2, { keys::Escape, 'I' }, 5 }, // no Cancel: Escape does nothing
        { 3, { 'n' }, 7 },
        { 4, { 1000 + keys::Left, keys::Enter }, 7 },
        { 4 | 0x300, { keys::Enter }, 6 }, // a default beyond the buttons is the first
        { 5, { 3 }, 2 },
        { 6, { 't' }, 10 },
        { 6, { 'c' }, 11 },
        { 0x40 | 0x10000, { 'x', keys::Enter }, 1 },
    };
    for (const auto& c : cases) {
        MessageBox box = message_box_for(c.flags);
        int answer = 0;
        // Keys are fed only until one gives an answer. Codes of 1000 and above go in as extended
        // keys with 1000 taken off.
        for (int key : c.keys)
            if (answer == 0)
                answer = message_box_key(box, key >= 1000 ? key - 1000 : key, key >= 1000);
        EXPECT_EQ(answer, c.answer) << c.flags;
    }
}

TEST(MessageBox, LongTextWraps)
{
    MessageBox box = message_box_for(0);
    // At 24 columns, the frame and its spaces leave 20 for text, so 30 'a's wrap into 20 and 10.
    // The shorter line is padded to the full width.
    auto lines = message_box_lines(box, "", std::string(30, 'a') + "\nb", 24);
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[1], "║ " + std::string(20, 'a') + " ║");
    EXPECT_EQ(lines[2], "║ " + std::string(10, 'a') + std::string(10, ' ') + " ║");
    for (const auto& line : lines)
        EXPECT_EQ(text_columns(line), 24u) << line;
}

TEST_F(ConsoleCommands, Clipboard)
{
    EXPECT_EQ(answer("clipboard clear; clipboard isempty"), "1");
    EXPECT_EQ(answer("clipboard set abc"), "1");
    EXPECT_EQ(answer("clipboard get"), "abc");
    EXPECT_EQ(answer("clipboard isempty"), "0");
    // An unknown subcommand word with a value and -append still appends, and "GET" is taken in
    // capitals.
    EXPECT_EQ(answer("clipboard anyword def -append; clipboard GET"), "abcdef");
    run("cls; puts -nonewline {on screen}");
    // gettext takes the text shown on the screen, and with -append it adds that text to the
    // clipboard.
    EXPECT_EQ(answer("clipboard gettext"), "on screen");
    EXPECT_EQ(answer("clipboard gettext -append; clipboard get"), "on screenon screen");
    EXPECT_EQ(run("clipboard"), Stop);
    EXPECT_EQ(run("clipboard set"), Stop);
}

TEST_F(ConsoleCommands, Sounds)
{
    // A missing sound file answers 0 rather than an error, and stop_wav answers 1 with nothing
    // playing.
    EXPECT_EQ(answer("beep - 5"), "");
    EXPECT_EQ(answer("play_wav /no/such/file.wav"), "0");
    EXPECT_EQ(answer("stop_wav"), "1");
    struct Failure {
        std::string_view script;
        std::string_view message;
    };
    // -var takes its data from a variable: a missing one, an array, or text that does not decode
    // are each refused with their own message.
    const Failure failures[] = {
        { "play_wav -var nosuch", "play_wav: Invalid variable 'nosuch'" },
        { "set arr(1) x; play_wav -var arr", "play_wav: Invalid variable 'arr'" },
        { "set bad {!!!}; play_wav -var bad -loop", "play_wav: Invalid variable contents 'bad'" },
    };
    for (const auto& f : failures) {
        EXPECT_EQ(run(f.script), Error) << f.script;
        EXPECT_EQ(t.error_message(), f.message) << f.script;
    }
    EXPECT_EQ(run("play_wav"), Stop);
}

TEST_F(ConsoleCommands, LogoAndPrompt)
{
    // The logo is drawn at column 3, row 2. With -shade its lines change colour, from 14 on row 3
    // to 12 on row 5, and the current attribute goes back to 7.
    run("logo - - 3 2 -shade red");
    EXPECT_EQ(row(2), "   _  __        _");
    EXPECT_EQ(row(5), "  |_|\\_\\___/__/\\__\\__,_|");
    EXPECT_EQ(screen_cell_attribute(4, 3), 14);
    EXPECT_EQ(screen_cell_attribute(4, 5), 12);
    EXPECT_EQ(get_text_attr(), 7);

    run("prompt {$u> }");
    EXPECT_EQ(process().prompt_format, "$u> ");
    // A bare prompt keeps the format, and -reset restores "$u@$h$s$k$g" whatever word comes before
    // it.
    run("prompt");
    EXPECT_EQ(process().prompt_format, "$u> ");
    run("prompt x -reset");
    EXPECT_EQ(process().prompt_format, "$u@$h$s$k$g");
    EXPECT_EQ(answer("doevents 3 -sleep"), "");
}

} // namespace
