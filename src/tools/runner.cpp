#include "tools/runner.h"

#include "core/kesta.h"
#include "incw/console.h"
#include "mpp/mpp.h"

#include <fstream>
#include <iterator>

namespace kesta {

bool read_text_file(const char* path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

int run_script_text(std::string_view script, const char* name, int argc, char** argv)
{
    Interp interp;
    interp_init(&interp);
    register_core_commands(&interp, 0);
    set_core_variables(&interp, argc, argv);
    std::string text(script);
    prepare_script(text, name ? name : ""); // as `source` prepares a file; a failure runs the text as read
    int code;
    try {
        code = hadroEval(&interp, text);
    } catch (...) {
        console_flush(); // the evaluator has reported it
        return 3;
    }
    console_flush();
    int status = 0;
    if (code == Exit)
        status = process().exit_status;
    else if (code == Error || code == Stop)
        status = 1;
    interp_teardown(&interp);
    return status;
}

int run_script_file(const char* path, int argc, char** argv)
{
    std::string script;
    if (!read_text_file(path, script)) {
        console_printf("kesta: can't read '%s'\n", path);
        console_flush();
        return 1;
    }
    return run_script_text(script, path, argc, argv);
}

} // namespace kesta
