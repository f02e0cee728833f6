// Runs a built program the way a user does and collects what it did.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

// A folder of its own for one test, removed with everything in it at the end.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    const std::filesystem::path &path() const { return path_; }
    void write(const std::string &name, const std::string &bytes) const;

  private:
    std::filesystem::path path_;
};

// Where the program's standard output goes.
enum class Stdout {
    File,         // a regular file, collected into Outcome::out
    DevFull,      // /dev/full: every write fails with ENOSPC
    Closed,       // descriptor 1 not open at all
    BrokenPipe,   // a pipe nobody reads, with SIGPIPE ignored: EPIPE
    SizeLimited,  // a regular file the process may grow to Options::fileSizeLimit bytes only
    Append,       // Options::appendTo, opened for appending as `>>` does
};

struct Options {
    std::vector<std::string> args;  // after argv[0]
    std::vector<std::string> env;   // NAME=value entries, each in place of an inherited one
    Stdout out = Stdout::File;
    long fileSizeLimit = 0;          // for Stdout::SizeLimited
    std::filesystem::path appendTo;  // for Stdout::Append
};

struct Outcome {
    std::string out;  // bytes written to standard output (File and SizeLimited)
    std::string err;  // bytes written to standard error
    int status = -1;  // exit status, or 128 + signal number if killed
};

// Runs program in cwd with standard input from /dev/null, in the caller's
// environment less LD_PRELOAD and LD_AUDIT, plus Options::env. When
// CITIZEN_TOOLS_EMULATOR is set (say "qemu-aarch64-static -L /usr/aarch64-linux-gnu"),
// its words are put in front of the program, so that a program built for
// another machine runs under that emulator.
Outcome RunProgram(const std::filesystem::path &program, const std::filesystem::path &cwd,
                   const Options &options = {});

// The program under test: the path in the environment variable `name` when
// it is set and not empty (an installed or cross-built program), else `built`.
std::filesystem::path ProgramPath(const char *name, const char *built);

std::string ReadFile(const std::filesystem::path &file);

// How the host a program is built for writes text. A Linux program passes
// its bytes through. A Windows program (its file is a PE image, "MZ" first,
// run through an emulator such as wine) writes its standard streams in text
// mode, which turns each line feed into a carriage return and a line feed,
// and it reports errors in the words of its own C runtime.
class Host {
  public:
    explicit Host(const std::filesystem::path &program);

    bool windows() const { return windows_; }
    // text as it reaches a file after the program wrote it to a text stream.
    std::string Text(std::string_view text) const;
    // Whether err is the one line "NAME: write error: REASON": on Windows
    // REASON is the runtime's own text, so any one-line reason is taken.
    bool IsWriteError(const std::string &err, const std::string &name, const std::string &reason) const;

  private:
    bool windows_;
};

}  // namespace test_support
