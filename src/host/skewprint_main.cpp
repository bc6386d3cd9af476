// skewprint: draws the value of an expression diagonally across the console.
#include "host/skewprint.h"
#include "tools/runner.h"

int main(int argc, char** argv)
{
    return kesta::run_guarded("skewprint", [&] { return kesta::host::skewprint_main(argc, argv); });
}
