#pragma once
// A fresh interpreter for unit tests, with a test-only `emit` command that records its words.

#include "core/kesta.h"
#include "platform/system.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kesta::testing {

struct TestInterp {
    Interp interp;
    std::vector<std::string> emitted;

    TestInterp()
    {
        interp_init(&interp);
        register_core_commands(&interp, 0);
        set_core_variables(&interp, 0, nullptr);
        register_command(&interp, "emit", emit_handler, this);
        options().verbose = 0; // keep test output quiet; ::errorMsg still records messages
    }
    ~TestInterp()
    {
        interp_teardown(&interp);
        options() = Options {};
    }

    // Deep recursion needs the large stack the programs run on.
    int eval(std::string_view script)
    {
        return platform::run_with_large_stack([&] { return hadroEval(&interp, script); });
    }
    const std::string& result() const { return interp.result; }
    std::string var(std::string_view name)
    {
        Var* v = kestaGetVar(&interp, name, 0);
        return v ? std::string(var_value(&interp, v)) : std::string("<unset>");
    }
    std::string error_message() { return var("errorMsg"); }
    std::string joined() const
    {
        std::string out;
        for (size_t i = 0; i < emitted.size(); ++i)
            out += (i ? "|" : "") + emitted[i];
        return out;
    }

    static int emit_handler(Interp*, int argc, char** argv, void* data)
    {
        auto* self = static_cast<TestInterp*>(data);
        std::string line;
        for (int i = 1; i < argc; ++i)
            line += (i > 1 ? "," : "") + std::string(argv[i]);
        self->emitted.push_back(line);
        return Ok;
    }
};

// One table row: a script for a fresh interpreter, its code, its result and its ::errorMsg.
struct ScriptCase {
    const char* script;
    int code;
    const char* result; // null: not checked
    const char* message = nullptr; // ::errorMsg after a reported failure
};

inline void run_script_cases(const ScriptCase* begin, const ScriptCase* end)
{
    for (const ScriptCase* c = begin; c != end; ++c) {
        TestInterp t;
        options().autoexec = 0;
        ::testing::internal::CaptureStdout(); // the arity report prints its table
        int code = t.eval(c->script);
        ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(code, c->code) << c->script;
        if (c->result) {
            EXPECT_EQ(t.result(), c->result) << c->script;
        }
        if (c->message) {
            EXPECT_EQ(t.error_message(), c->message) << c->script;
        }
    }
}

} // namespace kesta::testing
