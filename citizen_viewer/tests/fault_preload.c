/* Test-only faults that a plain run cannot cause:
 *   FAULT_MALLOC_FAIL_SIZE=N  malloc(N) returns null with ENOMEM
 *   FAULT_FOPEN_OK=N          the first N opens of "citizens.dat" work, later ones fail with ENOENT
 * On Linux this is a library loaded with LD_PRELOAD in front of the C
 * library. Windows preloads nothing, so there it is linked into a test-only
 * build of citizen_viewer, whose calls of malloc and fopen the linker's
 * --wrap sends here.
 */
#define _GNU_SOURCE
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static long setting(const char *name)
{
    const char *value = getenv(name);
    return value != NULL ? strtol(value, NULL, 10) : -1;
}

static int malloc_fails(size_t size)
{
    const long failing = setting("FAULT_MALLOC_FAIL_SIZE");
    return failing >= 0 && size == (size_t)failing;
}

static int fopen_fails(const char *path)
{
    static long opened = 0;
    const long allowed = setting("FAULT_FOPEN_OK");
    return allowed >= 0 && strcmp(path, "citizens.dat") == 0 && opened++ >= allowed;
}

typedef void *malloc_function(size_t);
typedef FILE *fopen_function(const char *, const char *);

static void *faulty_malloc(malloc_function *real, size_t size)
{
    if (malloc_fails(size)) {
        errno = ENOMEM;
        return NULL;
    }
    return real(size);
}

static FILE *faulty_fopen(fopen_function *real, const char *path, const char *mode)
{
    if (fopen_fails(path)) {
        errno = ENOENT;
        return NULL;
    }
    return real(path, mode);
}

#ifdef _WIN32

void *__real_malloc(size_t size);
FILE *__real_fopen(const char *path, const char *mode);

void *__wrap_malloc(size_t size)
{
    return faulty_malloc(__real_malloc, size);
}

FILE *__wrap_fopen(const char *path, const char *mode)
{
    return faulty_fopen(__real_fopen, path, mode);
}

#else

#include <dlfcn.h>

void *__libc_malloc(size_t size); /* glibc's own allocator, exported for interposers */

/* The C library's function of that name, behind this library. */
static fopen_function *next_fopen(const char *name)
{
    /* ISO C has no cast from an object pointer to a function pointer. */
    union {
        void *object;
        fopen_function *function;
    } real = {dlsym(RTLD_NEXT, name)};
    return real.function;
}

void *malloc(size_t size)
{
    return faulty_malloc(__libc_malloc, size);
}

/* NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name): glibc's names are reserved */
FILE *fopen(const char *path, const char *mode)
{
    return faulty_fopen(next_fopen("fopen"), path, mode);
}

/* NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name): glibc's names are reserved */
FILE *fopen64(const char *path, const char *mode)
{
    return faulty_fopen(next_fopen("fopen64"), path, mode);
}

#endif
