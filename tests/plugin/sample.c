/* A sample plug-in: the test suite builds it as a shared module and loads it with `lib`.
 * Built twice: as sample_plugin, and with SAMPLE_ACCEPTED=16 as sample_bad_plugin, whose export
 * check fails (and whose list names a function it does not have). */
#include <kesta/plugin.h>

#include <stdio.h>
#include <string.h>

#ifndef SAMPLE_ACCEPTED
/* Without an override, SAMPLE_ACCEPTED equals KESTA_PLUGIN_ROUTINE_COUNT. That keeps the extra
   list entries below out and makes _export_common_routines return the header's own count. */
#define SAMPLE_ACCEPTED KESTA_PLUGIN_ROUTINE_COUNT
#endif

/* These pointers hold the host routines handed over by _export_common_routines. As statics they
   stay null until that call, so every command below depends on it having run first. */
static kesta_get_var_fn get_var;
static kesta_set_var_fn set_var;
static kesta_dstr_append_fn dstr_append;
static kesta_dstr_free_fn dstr_free;
static kesta_frame_by_level_fn frame_by_level;
static kesta_find_command_fn find_command;
static kesta_get_command_fn get_command;
static kesta_split_list_fn split_list;
static kesta_vector_free_fn vector_free;
static kesta_set_result_fn set_result;
static kesta_alloc_fn alloc;
static kesta_free_fn release;
static kesta_get_element_fn get_element;
static kesta_set_element_fn set_element;
static kesta_vector_append_fn vector_append;
static kesta_unset_var_fn unset_var;
static kesta_get_set_var_fn get_set_var;

/* Counts _lib_init calls. plug_hello reports the count, so repeated initialisation of the module
   shows up in its result. */
static int init_calls;

/* Command names are paired by position with function_names, and both arrays end in NULL. Only when
   SAMPLE_ACCEPTED differs from the header's count does each gain one more pair, whose function is
   not defined here. */
static const char* command_names[] = { "plug_hello", "plug_count", "plug_var", "plug_element", "plug_getvar",
    "plug_unset", "plug_exists", "plug_fail", "plug_join",
#if SAMPLE_ACCEPTED != KESTA_PLUGIN_ROUTINE_COUNT
    "plug_missing",
#endif
    NULL };
static const char* function_names[] = { "sample_hello", "sample_count", "sample_var", "sample_element",
    "sample_getvar", "sample_unset", "sample_exists", "sample_fail", "sample_join",
#if SAMPLE_ACCEPTED != KESTA_PLUGIN_ROUTINE_COUNT
    "sample_no_such_function",
#endif
    NULL };

/* The array size minus one leaves out the NULL end marker. That gives 9 names, or 10 when the
   extra pair is compiled in. */
int _get_export_count(void) { return (int)(sizeof command_names / sizeof command_names[0]) - 1; }
const char** _get_command_list(void) { return command_names; }
const char** _get_function_list(void) { return function_names; }
int _get_dll_version(void) { return 250; }
const char* _get_dll_date(void) { return "2026-12-15"; }
const char* _get_dll_comment(void) { return "Sample plug-in for the test suite"; }
/* Each call increments the counter and returns the new total, so the first call returns 1. */
int _lib_init(void) { return ++init_calls; }
/* Hands back its argument unchanged. */
int _lib_cleanup(int reserved) { return reserved; }

/* Keeps every routine the host passes, in this fixed parameter order. It answers with
   SAMPLE_ACCEPTED as the number of routines it takes, which is 16 in the bad build. */
int _export_common_routines(kesta_get_var_fn a1, kesta_set_var_fn a2, kesta_dstr_append_fn a3, kesta_dstr_free_fn a4,
    kesta_frame_by_level_fn a5, kesta_find_command_fn a6, kesta_get_command_fn a7, kesta_split_list_fn a8,
    kesta_vector_free_fn a9, kesta_set_result_fn a10, kesta_alloc_fn a11, kesta_free_fn a12, kesta_get_element_fn a13,
    kesta_set_element_fn a14, kesta_vector_append_fn a15, kesta_unset_var_fn a16, kesta_get_set_var_fn a17)
{
    get_var = a1, set_var = a2, dstr_append = a3, dstr_free = a4, frame_by_level = a5, find_command = a6;
    get_command = a7, split_list = a8, vector_free = a9, set_result = a10, alloc = a11, release = a12;
    get_element = a13, set_element = a14, vector_append = a15, unset_var = a16, get_set_var = a17;
    return SAMPLE_ACCEPTED;
}

/* plug_hello ?name?: "hello, NAME" (init calls so far in brackets) */
int sample_hello(kesta_interp* interp, int argc, char** argv, void* data)
{
    /* The dynamic string starts zeroed so that the appends build it from empty. It is freed only
       after set_result has used its text. */
    kesta_dstr text = { 0 };
    char count[32];
    dstr_append(&text, "hello, ", -1);
    dstr_append(&text, argc > 1 ? argv[1] : "world", -1);
    /* A NULL data pointer shows init_calls, and any client data shows -1. After one _lib_init,
       `plug_hello Ann` answers "hello, Ann (1)". */
    snprintf(count, sizeof count, " (%d)", data == NULL ? init_calls : -1);
    dstr_append(&text, count, -1);
    set_result(interp, text.text);
    dstr_free(&text);
    return KESTA_OK;
}

/* plug_count list: the number of elements */
int sample_count(kesta_interp* interp, int argc, char** argv, void* data)
{
    char** elements = NULL;
    int count = 0;
    char text[32];
    (void)data;
    /* argc counts the command name, so 2 means exactly one list argument. */
    if (argc != 2) {
        set_result(interp, "plug_count: wants a list");
        return KESTA_ERROR;
    }
    /* When the split fails, the command fails too, with whatever result split_list left. */
    if (split_list(argv[1], &count, &elements) != KESTA_OK)
        return KESTA_ERROR;
    /* Only the count is needed, so the elements are freed at once; `plug_count {a b c}` answers
       "3". */
    vector_free(elements, count);
    snprintf(text, sizeof text, "%d", count);
    set_result(interp, text);
    return KESTA_OK;
}

/* plug_var name ?value?: what `set` does */
int sample_var(kesta_interp* interp, int argc, char** argv, void* data)
{
    (void)data;
    /* With only a name, NULL goes as the value and the variable is read rather than set. */
    return get_set_var(interp, argv[1], argc > 2 ? argv[2] : NULL);
}

/* plug_element array subscript ?value? */
int sample_element(kesta_interp* interp, int argc, char** argv, void* data)
{
    const char* value;
    (void)data;
    /* With a value, set_element's own status becomes the command's status and no result is set
       here. */
    if (argc > 3)
        return set_element(interp, argv[1], argv[2], argv[3]);
    value = get_element(interp, argv[1], argv[2]);
    set_result(interp, value ? value : "<none>");
    return KESTA_OK;
}

/* plug_getvar name ?value?: reads with get_var, or sets with set_var first */
int sample_getvar(kesta_interp* interp, int argc, char** argv, void* data)
{
    const char* value;
    (void)data;
    /* The value is stored first and then read back through get_var, so the result is what the
       variable now holds. */
    if (argc > 2 && set_var(interp, argv[1], argv[2]) != KESTA_OK)
        return KESTA_ERROR;
    value = get_var(interp, argv[1]);
    set_result(interp, value ? value : "<none>");
    return KESTA_OK;
}

/* plug_unset name */
int sample_unset(kesta_interp* interp, int argc, char** argv, void* data)
{
    (void)argc, (void)data;
    /* The unset status becomes the result "1" or "0", while the command itself always succeeds. */
    set_result(interp, unset_var(interp, argv[1]) == KESTA_OK ? "1" : "0");
    return KESTA_OK;
}

/* plug_exists name level: "1 1" when the command and the frame exist */
int sample_exists(kesta_interp* interp, int argc, char** argv, void* data)
{
    /* Eight bytes hold "1 1" and its terminator. */
    char text[8];
    int level = 0;
    (void)data;
    /* Without a second word, or when sscanf reads no number from it, level stays 0. */
    if (argc > 2)
        sscanf(argv[2], "%d", &level);
    /* The first digit is 1 only when both get_command and find_command find the name; the second
       digit is 1 when frame_by_level finds a frame at that level. */
    snprintf(text, sizeof text, "%d %d", get_command(interp, argv[1]) != NULL && find_command(interp, argv[1]) >= 0,
        frame_by_level(interp, level) != NULL);
    set_result(interp, text);
    return KESTA_OK;
}

/* plug_fail: an error with a message */
int sample_fail(kesta_interp* interp, int argc, char** argv, void* data)
{
    (void)argc, (void)argv, (void)data;
    /* The message goes into the result before KESTA_ERROR is returned, so the caller sees it as
       the error text. */
    set_result(interp, "plug_fail: failed on purpose");
    return KESTA_ERROR;
}

/* plug_join word...: the words joined by "+", through a vector of copies */
int sample_join(kesta_interp* interp, int argc, char** argv, void* data)
{
    char** words = NULL;
    int count = 0, i;
    /* Starts at 1 for the terminator, and each word adds its length plus one for a separator. For
       "a" and "bc" that is 1+2+3 = 6 bytes, while "a+bc" needs 5. */
    size_t size = 1;
    char* text;
    (void)data;
    for (i = 1; i < argc; ++i)
        vector_append(&words, &count, argv[i]);
    for (i = 0; i < count; ++i)
        size += strlen(words[i]) + 1;
    text = alloc(size);
    /* strcat needs an empty string to start from. */
    text[0] = '\0';
    for (i = 0; i < count; ++i) {
        /* A "+" goes before every word except the first. */
        if (i)
            strcat(text, "+");
        strcat(text, words[i]);
    }
    set_result(interp, text);
    /* The buffer and the vector are released only after set_result has used the text. */
    release(text);
    vector_free(words, count);
    return KESTA_OK;
}
