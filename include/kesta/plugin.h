/* Kesta plug-in libraries: what a shared object exports so that `lib` can add its commands.
 *
 * A plug-in is a shared object (built with -shared -fPIC) that exports, with C linkage and
 * these exact names:
 *
 *   _get_export_count       the number n of commands it provides
 *   _get_command_list       n command names
 *   _get_function_list      n names of the library's own functions; entry i implements command i
 *   _get_dll_version        the version times 100 (250 is version 2.50)
 *   _get_dll_date           the library's date, as text
 *   _get_dll_comment        a description, or NULL
 *   _lib_init               called once after loading, before the commands are registered
 *   _lib_cleanup            called with 0 before the library is unloaded
 *   _export_common_routines receives the interpreter's 17 routines below and returns how many it
 *                           accepted; anything but 17 undoes the load
 *
 * Only the first three are needed for commands; the others are optional. Each command function
 * has the kesta_command signature: it gets the command's words (argv[0] is the command's name),
 * sets its answer with set_result and returns a return code (KESTA_OK, KESTA_ERROR, ...).
 * Texts handed to a plug-in belong to the interpreter: copy what you keep. The interpreter
 * runs on one thread; call the routines only from the thread that called your command.
 */
#ifndef KESTA_PLUGIN_H
#define KESTA_PLUGIN_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#define KESTA_PLUGIN_ROUTINE_COUNT 17

enum {
    KESTA_OK = 0,
    KESTA_ERROR = 1,
    KESTA_RETURN = 2,
    KESTA_BREAK = 3,
    KESTA_CONTINUE = 4,
    KESTA_EXIT = 5,
    KESTA_STOP = 6,
    KESTA_GOTO = 7,
    KESTA_DEFINED = 8
};

typedef struct kesta_interp kesta_interp; /* the interpreter; only passed back */
typedef struct kesta_frame kesta_frame; /* a call frame; only tested for null */
typedef struct kesta_command_record kesta_command_record; /* a command; only tested for null */

/* A growing text owned by the interpreter's routines: start it zeroed, free it with dstr_free. */
typedef struct kesta_dstr {
    char* text; /* NUL-terminated; NULL while empty */
    size_t length;
    size_t capacity;
} kesta_dstr;

typedef int (*kesta_command)(kesta_interp* interp, int argc, char** argv, void* data);

/* The 17 routines, in the order _export_common_routines receives them. */

/* 1. The text of a variable in the current frame (an array element as "name(key)" too), or NULL
 *    when there is none. Valid until the variable changes. */
typedef const char* (*kesta_get_var_fn)(kesta_interp* interp, const char* name);
/* 2. Sets a variable in the current frame; returns a return code. */
typedef int (*kesta_set_var_fn)(kesta_interp* interp, const char* name, const char* value);
/* 3. Appends `length` bytes of `text` (length < 0: up to its NUL); returns 0, or 1 out of memory. */
typedef int (*kesta_dstr_append_fn)(kesta_dstr* dstr, const char* text, long length);
/* 4. Frees a dynamic string's text and zeroes it. */
typedef void (*kesta_dstr_free_fn)(kesta_dstr* dstr);
/* 5. The frame at a level (0 global, negative counts back from the current), or NULL. */
typedef kesta_frame* (*kesta_frame_by_level_fn)(kesta_interp* interp, int level);
/* 6. The position of a command in the name-sorted command table, or -1 when there is none. */
typedef long (*kesta_find_command_fn)(kesta_interp* interp, const char* name);
/* 7. The command of that name, or NULL. */
typedef kesta_command_record* (*kesta_get_command_fn)(kesta_interp* interp, const char* name);
/* 8. Splits a list into its elements: *elements gets a vector of *count texts (free it with
 *    routine 9). Returns a return code; the vector is NULL on failure. */
typedef int (*kesta_split_list_fn)(const char* list, int* count, char*** elements);
/* 9. Frees a vector of texts made by routines 8 or 15. */
typedef void (*kesta_vector_free_fn)(char** elements, int count);
/* 10. Sets the interpreter's result (the command's answer). */
typedef void (*kesta_set_result_fn)(kesta_interp* interp, const char* text);
/* 11. and 12. The C library's malloc and free. */
typedef void* (*kesta_alloc_fn)(size_t size);
typedef void (*kesta_free_fn)(void* block);
/* 13. The text of an array element, or NULL. Valid until the element changes. */
typedef const char* (*kesta_get_element_fn)(kesta_interp* interp, const char* array, const char* subscript);
/* 14. Sets an array element; returns a return code. */
typedef int (*kesta_set_element_fn)(kesta_interp* interp, const char* array, const char* subscript,
    const char* value);
/* 15. Appends a copy of `text` to a vector of texts (start with NULL and 0); returns 0, or 1. */
typedef int (*kesta_vector_append_fn)(char*** elements, int* count, const char* text);
/* 16. Removes a variable of the current frame; returns a return code. */
typedef int (*kesta_unset_var_fn)(kesta_interp* interp, const char* name);
/* 17. What `set` does: reads the variable (value NULL) or sets it; the result holds its value.
 *     Returns a return code. */
typedef int (*kesta_get_set_var_fn)(kesta_interp* interp, const char* name, const char* value);

/* The exports, for a plug-in to define. */
int _get_export_count(void);
const char** _get_command_list(void);
const char** _get_function_list(void);
int _get_dll_version(void);
const char* _get_dll_date(void);
const char* _get_dll_comment(void);
int _lib_init(void);
int _lib_cleanup(int reserved);
int _export_common_routines(kesta_get_var_fn get_var, kesta_set_var_fn set_var,
    kesta_dstr_append_fn dstr_append, kesta_dstr_free_fn dstr_free, kesta_frame_by_level_fn frame_by_level,
    kesta_find_command_fn find_command, kesta_get_command_fn get_command, kesta_split_list_fn split_list,
    kesta_vector_free_fn vector_free, kesta_set_result_fn set_result, kesta_alloc_fn alloc, kesta_free_fn release,
    kesta_get_element_fn get_element, kesta_set_element_fn set_element, kesta_vector_append_fn vector_append,
    kesta_unset_var_fn unset_var, kesta_get_set_var_fn get_set_var);

#ifdef __cplusplus
}
#endif

#endif /* KESTA_PLUGIN_H */
