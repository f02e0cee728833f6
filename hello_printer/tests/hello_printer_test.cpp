// Runs the built hello_printer as a user does and compares the exact bytes of
// its standard output and standard error, and its exit status.
#include "program_run.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

using test_support::Options;
using test_support::Outcome;
using test_support::RunProgram;
using test_support::Stdout;
using test_support::TempDir;

namespace {

// Each test starts the program in a fresh temporary folder through RunProgram, then checks the
// Outcome it returns. The Greeting tests cover successful runs; OutputFailure repeats one check
// for several outputs that refuse some or all of the bytes. Program and Host are shared by the
// tests and set once, before any test runs.
const std::filesystem::path Program = test_support::ProgramPath("HELLO_PRINTER", HELLO_PRINTER);
// Must stay below Program: the constructor opens that file to read its first two bytes, and throws
// if it can't.
const test_support::Host Host(Program);
// 48 65 6C 6C 6F 09 31 32 34: no line end, so a host that translates line ends has nothing to change.
const std::string Greeting = "Hello\t124";

TEST(Greeting, IsNineBytesWithNoLineEnd)
{
    const TempDir dir;
    const Outcome got = RunProgram(Program, dir.path());
    EXPECT_EQ(got.out, std::string("\x48\x65\x6C\x6C\x6F\x09\x31\x32\x34", 9));
    EXPECT_EQ(got.err, "");
    EXPECT_EQ(got.status, 0);
    // RunProgram collects standard output in a folder of its own, so anything found here came from
    // the program.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "it writes no file";
}

TEST(Greeting, ArgumentsChangeNothing)
{
    const TempDir dir;
    for (const std::vector<std::string> &args : std::vector<std::vector<std::string>>{
             {"-h"}, {"--version"}, {""}, {"%s%n%d", "\n", "two words"}, std::vector<std::string>(50, "x")}) {
        // Names the failing case by its first argument, so no list may be empty.
        SCOPED_TRACE(args.front());
        Options options;
        options.args = args;
        const Outcome got = RunProgram(Program, dir.path(), options);
        EXPECT_EQ(got.out, Greeting);
        EXPECT_EQ(got.err, "");
        EXPECT_EQ(got.status, 0);
    }
}

TEST(Greeting, TwoRunsAppendedFollowEachOtherDirectly)
{
    const TempDir dir;
    Options options;
    options.out = Stdout::Append;
    options.appendTo = dir.path() / "greetings";
    for (int run = 0; run < 2; ++run) {
        const Outcome got = RunProgram(Program, dir.path(), options);
        ASSERT_EQ(got.status, 0);
        ASSERT_EQ(got.err, "");
    }
    // RunProgram leaves Outcome::out empty for Append, so the file itself is read: 9 bytes from
    // each run, 18 in all.
    EXPECT_EQ(test_support::ReadFile(options.appendTo), Greeting + Greeting);
}

struct OutputCase {
    const char *what;
    Stdout out;
    long sizeLimit;
    std::string reason;  // the error's text, as the C library on Linux words it
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// OutputCase.
void PrintTo(const OutputCase &c, std::ostream *os)
{
    *os << c.what;
}

class OutputFailure : public testing::TestWithParam<OutputCase> {};

TEST_P(OutputFailure, IsReportedOnStandardErrorAndExitsOne)
{
    const TempDir dir;
    Options options;
    options.out = GetParam().out;
    options.fileSizeLimit = GetParam().sizeLimit;
    const Outcome got = RunProgram(Program, dir.path(), options);
    EXPECT_TRUE(Host.IsWriteError(got.err, "hello_printer", GetParam().reason)) << got.err;
    EXPECT_EQ(got.status, 1);
    if (options.out == Stdout::SizeLimited) {
        // With a limit of 5, the first five bytes, "Hello", reach the file and the TAB and "124"
        // are refused.
        EXPECT_EQ(got.out, Greeting.substr(0, static_cast<std::size_t>(options.fileSizeLimit)));
    }
}

// The last argument turns what into the test's name, so each must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Streams, OutputFailure,
    testing::Values(OutputCase{"dev_full", Stdout::DevFull, 0, "No space left on device"},
                    OutputCase{"closed", Stdout::Closed, 0, "Bad file descriptor"},
                    OutputCase{"broken_pipe", Stdout::BrokenPipe, 0, "Broken pipe"},
                    OutputCase{"partial_write", Stdout::SizeLimited, 5, "File too large"}),
    [](const testing::TestParamInfo<OutputCase> &info) { return std::string(info.param.what); });

}  // namespace
