/* Test-only library, loaded with LD_PRELOAD in front of the C library, that
 * makes calls fail which a plain run cannot make fail:
 *   FAULT_MALLOC_FAIL_SIZE=N  malloc(N) returns null with ENOMEM
 *   FAULT_FOPEN_OK=N          the first N opens of "citizens.dat" work, later ones fail with ENOENT
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

void *__libc_malloc(size_t size); /* glibc's own allocator, exported for interposers */

static long setting(const char *name)
{
    const char *value = getenv(name);
    return value != NULL ? strtol(value, NULL, 10) : -1;
}

typedef FILE *fopen_function(const char *, const char *);

static FILE *faulty_fopen(const char *real_name, const char *path, const char *mode)
{
    static long opened = 0;
    const long allowed = setting("FAULT_FOPEN_OK");
    if (allowed >= 0 && strcmp(path, "citizens.dat") == 0 && opened++ >= allowed) {
        errno = ENOENT;
        return NULL;
    }
    /* ISO C has no cast from an object pointer to a function pointer. */
    union {
        void *object;
        fopen_function *function;
    } real = {dlsym(RTLD_NEXT, real_name)};
    return real.function(path, mode);
}

void *malloc(size_t size)
{
    const long failing = setting("FAULT_MALLOC_FAIL_SIZE");
    if (failing >= 0 && size == (size_t)failing) {
        errno = ENOMEM;
        return NULL;
    }
    return __libc_malloc(size);
}

/* NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name): glibc's names are reserved */
FILE *fopen(const char *path, const char *mode)
{
    return faulty_fopen("fopen", path, mode);
}

/* NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name): glibc's names are reserved */
FILE *fopen64(const char *path, const char *mode)
{
    return faulty_fopen("fopen64", path, mode);
}
