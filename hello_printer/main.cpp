// hello_printer: writes "Hello", a TAB and 124 to standard output, no line end.
#include <cerrno>
#include <cstdio>
#include <cstring>

int main()
{
    int error = 0;
    if (std::printf("%s\t%d", "Hello", 124) < 0) {
        error = errno;
    }
    // The greeting has no line end, so it is still buffered: flush to learn its fate.
    if (std::fflush(stdout) == EOF && error == 0) {
        error = errno;
    }
    if (error == 0 && std::ferror(stdout) != 0) {
        error = EIO;
    }
    if (error == 0) {
        return 0;
    }
    // Standard error is the last place to report to; its own failure goes unreported.
    (void)std::fprintf(stderr, "hello_printer: write error: %s\n", std::strerror(error));
    return 1;
}
