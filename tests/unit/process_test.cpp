// Child processes through the platform layer: exit codes, both streams read as they come,
// programs that cannot be started, and the resolver configuration's reading.
#include "platform/process.h"
#include "platform/sysinfo.h"

#include <gtest/gtest.h>

#include <string>

using namespace kesta::platform;

namespace {

struct Captured {
    std::string output;
    std::string error;
    // The returned callback captures this, so the Captured object must outlive the child run it is
    // handed to.
    ChildSink sink()
    {
        return [this](ChildStream stream, std::string_view bytes) {
            (stream == ChildStream::Output ? output : error).append(bytes);
        };
    }
};

ChildOutcome shell(const std::string& line, ChildStreams streams, Captured& captured)
{
    // Running through /bin/sh -c lets the cases use pipes, redirections, background jobs and kill.
    return run_child({ "/bin/sh", "-c", line }, streams, captured.sink());
}

} // namespace

TEST(Process, ExitCodes)
{
    struct Case {
        const char* line;
        int code;
    };
    // A child killed by SIGTERM is reported as 128 plus the signal number, in the shell's way, so
    // it reads 143.
    const Case cases[]
        = { { "exit 0", 0 }, { "exit 3", 3 }, { "exit 255", 255 }, { "kill -TERM $$", 128 + 15 } };
    for (const Case& c : cases) {
        Captured captured;
        ChildOutcome outcome = shell(c.line, ChildStreams::Separate, captured);
        EXPECT_TRUE(outcome.started) << c.line;
        EXPECT_EQ(outcome.exit_code, c.code) << c.line;
    }
}

// Each stream gets more than a pipe holds while the other is written too: neither blocks.
TEST(Process, BothStreamsLargeSeparate)
{
    Captured captured;
    // Two writers run at once, one per stream, and each writes more than a pipe holds; the final
    // exit 4 comes after wait, so the code is checked only once both writers have finished.
    ChildOutcome outcome = shell("yes out | head -c 1500000 & yes err | head -c 1300000 >&2; wait; exit 4",
        ChildStreams::Separate, captured);
    ASSERT_TRUE(outcome.started);
    EXPECT_EQ(outcome.exit_code, 4);
    EXPECT_EQ(captured.output.size(), 1500000u);
    EXPECT_EQ(captured.error.size(), 1300000u);
    // Neither stream's text appears in the other, so separate mode never mixes the two.
    EXPECT_EQ(captured.output.find("err"), std::string::npos);
    EXPECT_EQ(captured.error.find("out"), std::string::npos);
}

TEST(Process, MergedKeepsTheOrder)
{
    Captured captured;
    // In merged mode stderr goes to the Output stream in write order, so error stays empty.
    ChildOutcome outcome = shell("echo one; echo two >&2; echo three", ChildStreams::Merged, captured);
    ASSERT_TRUE(outcome.started);
    EXPECT_EQ(captured.output, "one\ntwo\nthree\n");
    EXPECT_EQ(captured.error, "");
}

TEST(Process, ProgramThatDoesNotExist)
{
    Captured captured;
    // A program that cannot be found is reported as not started, with a nonzero error, instead of
    // as a child that exited.
    ChildOutcome outcome = run_child({ "kesta-no-such-program" }, ChildStreams::Merged, captured.sink());
    EXPECT_FALSE(outcome.started);
    EXPECT_NE(outcome.error, 0);
    EXPECT_FALSE(start_detached_child({ "/nonexistent/program" }).started);
    // An empty argument list is refused before anything is started.
    EXPECT_FALSE(run_child({}, ChildStreams::Inherit).started);
}

TEST(Process, ShellCanRun)
{
    EXPECT_TRUE(shell_can_run("sh"));
    // Shell built-ins such as cd count as runnable, as well as programs found on the path or named
    // by a full path.
    EXPECT_TRUE(shell_can_run("cd"));
    EXPECT_TRUE(shell_can_run("/bin/sh"));
    EXPECT_FALSE(shell_can_run("kesta-no-such-program"));
    EXPECT_FALSE(shell_can_run("*"));
    EXPECT_FALSE(shell_can_run("/etc/passwd")); // not executable
    EXPECT_FALSE(shell_can_run(""));
}

TEST(SystemFacts, ResolverConfiguration)
{
    NetworkParameters parameters;
    // Lines starting with # or ; are ignored, blanks around fields are trimmed, a nameserver line
    // without an address adds nothing, and the first search entry becomes the domain.
    read_resolver_configuration("# comment\n"
                                "nameserver 10.0.0.1\n"
                                "search first.example second.example\n"
                                "  nameserver   10.0.0.2  \n"
                                "; nameserver 10.0.0.9\n"
                                "options ndots:2\n"
                                "nameserver\n",
        parameters);
    ASSERT_EQ(parameters.dns_servers.size(), 2u);
    EXPECT_EQ(parameters.dns_servers[0], "10.0.0.1");
    EXPECT_EQ(parameters.dns_servers[1], "10.0.0.2");
    EXPECT_EQ(parameters.domain, "first.example");
    // A later domain line replaces the domain taken from the search line.
    read_resolver_configuration("domain last.example\n", parameters);
    EXPECT_EQ(parameters.domain, "last.example");
}
