// The shell's prompt codes and the console title.
#include "platform/fs.h"
#include "platform/sysinfo.h"
#include "test_interp.h"
#include "tools/shell.h"

#include <regex>

namespace kesta {
namespace {

    // Reads the running account's name so the expected prompt and title texts match whoever runs
    // the tests.
    std::string account_name()
    {
        std::string name;
        platform::user_name(name);
        return name;
    }

    TEST(ShellPrompt, Codes)
    {
        testing::TestInterp t;
        t.interp.command_counter = 42;
        const std::string user = account_name();
        struct Case {
            const char* prompt_template;
            std::string prompt;
        };
        // Per these cases "$s" gives a space, "$g" ">", "$c" "(", "$f" ")", "$l" "<" and "$_" a
        // line break, and a doubled dollar before "$k" leaves one literal dollar ahead of the
        // counter.
        const Case cases[] = {
            { "$u@$h$s$k$g", user + "@host 42>" },
            { "$U@$H$S$K$G", user + "@host 42>" }, // codes in any case
            { "$c$f$l$_x", "()<\nx" },
            { "$p", platform::current_directory() },
            { "$n", "$n" }, // no drive letter in a POSIX path
            { "$$k", "$42" },
        };
        for (const Case& c : cases)
            EXPECT_EQ(build_prompt(&t.interp, "host", c.prompt_template), c.prompt) << c.prompt_template;
        EXPECT_EQ(build_prompt(&t.interp, "", "$u@$h$s$k$g"), user + "@ 42>"); // "$h" disappears
        // Date and time change between runs, so only their shape is checked: a dashed date with a
        // four-digit year and a colon-separated time.
        std::string stamp = build_prompt(&t.interp, "", "$d $t");
        EXPECT_TRUE(std::regex_match(stamp, std::regex(R"(\d\d-\d\d-\d{4} \d\d:\d\d:\d\d)"))) << stamp;
    }

    TEST(ShellTitle, NamesTheUserAndTheScript)
    {
        // An elevated run takes precedence over administrator rights here, and the administrator
        // text carries two spaces.
        std::string who = platform::running_as_root() ? "Kesta [Elevated]"
            : platform::user_is_administrator()       ? "Kesta  [Administrator]"
                                                      : "Kesta " + account_name();
        EXPECT_EQ(console_title_text(""), who + " - <No file>");
        EXPECT_EQ(console_title_text("run.tcl"), who + " - run.tcl");
        // A 100-character script name is expected cut to its first 80 characters.
        EXPECT_EQ(console_title_text(std::string(100, 'x')), who + " - " + std::string(80, 'x'));
    }

} // namespace
} // namespace kesta
