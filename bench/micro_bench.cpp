// Micro-benchmarks for the evaluator's fixed costs: tokenizing, and running simple commands.
#include "core/kesta.h"
#include "core/parser.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {

// Builds `commands` lines. Each line sets one of ten variables (a0 to a9) to a braced text, then
// runs `setresult $a1`, so 1000 lines hold 2000 commands.
std::string long_script(int commands)
{
    std::string script;
    for (int i = 0; i < commands; ++i)
        script += "set a" + std::to_string(i % 10) + " {value " + std::to_string(i) + "}; setresult $a1\n";
    return script;
}

void BM_Parse(benchmark::State& state)
{
    std::string script = long_script(1000);
    // A fresh parser for each iteration, so the timing includes init as well as tokenizing.
    for (auto _ : state) {
        kesta::Parser p;
        p.init(script);
        int tokens = 0;
        // Counts tokens until next() reports failure or the EOF token. The count goes to
        // DoNotOptimize so the loop cannot be dropped.
        while (p.next() == 0 && p.type != kesta::PT_EOF)
            ++tokens;
        benchmark::DoNotOptimize(tokens);
    }
    // Bytes processed is iterations times script length, so the report shows tokenizing
    // throughput.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(script.size()));
}
BENCHMARK(BM_Parse);

void BM_EvalSimpleCommands(benchmark::State& state)
{
    // The interpreter is set up once, outside the timed loop, so only evaluation is measured.
    kesta::Interp interp;
    kesta::interp_init(&interp);
    kesta::register_core_commands(&interp, 0);
    kesta::set_core_variables(&interp, 0, nullptr);
    std::string script = long_script(1000);
    for (auto _ : state)
        benchmark::DoNotOptimize(kesta::hadroEval(&interp, script));
    // Two items per line of the script: 1000 lines give 2000 commands per iteration.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 2000);
    kesta::interp_teardown(&interp);
}
BENCHMARK(BM_EvalSimpleCommands);

void BM_ProcCall(benchmark::State& state)
{
    kesta::Interp interp;
    kesta::interp_init(&interp);
    kesta::register_core_commands(&interp, 0);
    kesta::set_core_variables(&interp, 0, nullptr);
    // f is defined before timing starts, so each iteration measures only the five calls below.
    kesta::hadroEval(&interp, "proc f {a b} {set c $a; return $b}");
    std::string script = "f 1 2; f 3 4; f 5 6; f 7 8; f 9 10";
    for (auto _ : state)
        benchmark::DoNotOptimize(kesta::hadroEval(&interp, script));
    // Five items per iteration, one for each call of f.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 5);
    kesta::interp_teardown(&interp);
}
BENCHMARK(BM_ProcCall);

} // namespace
