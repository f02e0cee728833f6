// Runs the built citizen_viewer in a fresh folder over crafted data files and
// compares the exact bytes of its standard output and standard error, and its
// exit status.
#include "program_run.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <ostream>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// Set when this test itself is built with AddressSanitizer. The tests that use the fault library
// check it and skip, because that library brings its own malloc.
#define UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The feature test sits in a nested #if because a preprocessor without __has_feature could not
// parse the call, even behind a defined() check on the same line.
#define UNDER_ASAN 1
#endif
#endif

using namespace std::string_literals;
using test_support::Options;
using test_support::Outcome;
using test_support::RunProgram;
using test_support::Stdout;
using test_support::TempDir;

namespace {

const std::filesystem::path Program = test_support::ProgramPath("CITIZEN_VIEWER", CITIZEN_VIEWER);
// Built for the same machine as the program: a cross-built one comes with its own.
const std::filesystem::path FaultPreload = test_support::ProgramPath("FAULT_PRELOAD", FAULT_PRELOAD);
// Must stay below Program: objects at namespace scope in one file are initialized from top to
// bottom, and this constructor takes Program.
const test_support::Host Host(Program);

// --- data files --------------------------------------------------------------

std::string Le32(std::uint32_t value)
{
    std::string bytes;
    // The shift runs 0, 8, 16, 24, so the lowest byte comes first whatever the byte order of the
    // test's machine. For example 0x80000000 gives the bytes 00 00 00 80, which the program lists
    // as -2147483648.
    for (int shift = 0; shift < 32; shift += 8) {
        bytes += static_cast<char>((value >> shift) & 0xFFU);
    }
    return bytes;
}

// Gives the salary's eight bytes in file order by writing the low 32 bits before the high 32 bits.
// For 1.5, whose bits are 0x3FF8000000000000, that is six zero bytes, then F8 and 3F.
std::string Double(double value)
{
    const auto bits = std::bit_cast<std::uint64_t>(value);
    return Le32(static_cast<std::uint32_t>(bits)) + Le32(static_cast<std::uint32_t>(bits >> 32));
}

// A text field of `width` bytes: `text` as given (zero bytes and all), then zeros.
std::string Field(const std::string &text, std::size_t width)
{
    // Checked before the subtraction below, which is unsigned: 21 bytes of text in a 20-byte field
    // would wrap around to a huge padding length. An exact fit is allowed and leaves the field
    // with no zero byte.
    if (text.size() > width) {
        throw std::invalid_argument("field too long: " + text);
    }
    return text + std::string(width - text.size(), '\0');
}

// One 56-byte record, salary given as its eight bytes in file order.
std::string RawRecord(std::uint32_t id, const std::string &name, const std::string &surname,
                      const std::string &salary)
{
    // The parts add up to 4 + 20 + 24 + 8 = 56, which puts the salary at byte 48 as Person
    // expects. The salary's length is not checked here, so a caller must pass exactly eight bytes
    // or the records after it shift.
    return Le32(id) + Field(name, 20) + Field(surname, 24) + salary;
}

// Takes the id signed, as the program prints it. The cast keeps the two's complement bits, so -1
// becomes 0xFFFFFFFF and is written as four FF bytes.
std::string Record(std::int32_t id, const std::string &name, const std::string &surname, double salary)
{
    return RawRecord(static_cast<std::uint32_t>(id), name, surname, Double(salary));
}

// --- expected output -----------------------------------------------------------

const std::string Header = "Size of Person : 56\nSize of Citizens : 168\nSize of Omada : 8\n";
// The first newline is part of the program's message and the last is added by puts. Each reader
// prints this and the run goes on, so a short file shows it twice.
const std::string ReadFailed = "\nAn error has occurred.\n";
// Unlike a failed read, a failed open ends the run at once through Fail, so this appears at most
// once and nothing follows it on standard output.
const std::string OpenFailed = "\nError opening file citizens.dat\n";
const std::string NoMemory = "Not enough memory.\n";

// The invented citizens of the sample data file.
const std::string People = Record(1, "Maren", "Holt", 2450.75) + Record(2, "Tobias", "Wren", 1800.5) +
                           Record(3, "Ilse", "Marsh", 3120.0);
// Must agree with People record by record. The salaries carry six decimals because the program
// prints them with %lf, so 1800.5 is listed as 1800.500000.
const std::string PeopleListing = "0) id = 1 name = Maren \t surname = Holt \tsalary = 2450.750000\n"
                                  "1) id = 2 name = Tobias \t surname = Wren \tsalary = 1800.500000\n"
                                  "2) id = 3 name = Ilse \t surname = Marsh \tsalary = 3120.000000\n";
// The listing comes twice because the program reads the file into static storage first and then
// again into a heap block.
const std::string PeopleOutput = Header + PeopleListing + PeopleListing;

// The program opens citizens.dat by a relative name, so the folder given here decides which data
// file it finds.
Outcome RunIn(const TempDir &dir, const Options &options = {})
{
    return RunProgram(Program, dir.path(), options);
}

// A run with the fault library's faults (fault_preload.c), reached as the
// host allows: on Linux the library is preloaded into the program; Windows
// preloads nothing, so there it is linked into a test-only build of the
// program from the same source.
Outcome RunWithFaults(const TempDir &dir, Options options)
{
    if (!Host.windows()) {
        // Added to this function's own copy of the options, which is why they are taken by value.
        // The case's FAULT_ settings are already in env and reach the library through the same
        // environment.
        options.env.push_back("LD_PRELOAD=" + FaultPreload.string());
        return RunIn(dir, options);
    }
    const std::filesystem::path faulty = test_support::ProgramPath("CITIZEN_VIEWER_FAULTS", "");
    // Stopping here makes the test fail with a clear message. Running the plain program instead
    // would leave the requested fault out and give misleading differences.
    if (faulty.empty()) {
        throw std::runtime_error(
            "CITIZEN_VIEWER_FAULTS must name the Windows build's citizen_viewer_faults.exe");
    }
    return RunProgram(faulty, dir.path(), options);
}

// Expected texts are written with plain newlines and passed through Host.Text, while the captured
// output is compared untouched. EXPECT rather than ASSERT lets one failing run show all three
// differences.
void ExpectOutcome(const Outcome &got, const std::string &out, const std::string &err, int status)
{
    EXPECT_EQ(got.out, Host.Text(out));
    EXPECT_EQ(got.err, Host.Text(err));
    EXPECT_EQ(got.status, status);
}

// --- well-formed files: every encoding of a record ---------------------------------

struct ListingCase {
    // Also used as the test's name by the suite's name generator, so it may hold only letters,
    // digits and underscores and must be unique within the suite.
    const char *what;
    std::string file;
    std::string listing;  // the lines of one listing; a good run shows it twice
};

// GoogleTest finds this by argument-dependent lookup when it describes a parameter. Without it,
// the report would show the struct as raw bytes.
void PrintTo(const ListingCase &c, std::ostream *os)
{
    *os << c.what;
}

class Listing : public testing::TestWithParam<ListingCase> {};

TEST_P(Listing, ShowsEachRecordTwiceAndExitsZero)
{
    const TempDir dir;
    dir.write("citizens.dat", GetParam().file);
    ExpectOutcome(RunIn(dir), Header + GetParam().listing + GetParam().listing, "", 0);
}

// Strings with the s suffix keep their embedded zero bytes, where a plain literal would end at the
// first one. So "\0leftover"s is listed as an empty name and "Ray\0hidden-bytes"s as Ray. The
// names of 20 and surnames of 24 bytes have no zero byte and test the %.*s precisions. Texts such
// as %s%n must come out as data, never act as a format. Bytes past 168 are not read, so the extra
// records and padding leave the listing unchanged.
INSTANTIATE_TEST_SUITE_P(
    Records, Listing,
    testing::Values(
        ListingCase{"exactly_one_record_set", People, PeopleListing},
        ListingCase{"bytes_after_the_set_are_ignored", People + std::string(32, 'X'), PeopleListing},
        ListingCase{"bytes_after_the_set_are_ignored_even_zeros_and_more_records",
                    People + Record(9, "Extra", "Person", 1.0) + std::string(100, '\0'), PeopleListing},
        ListingCase{
            "ids_texts_and_salaries",
            RawRecord(0xFFFFFFFFU, "\0leftover"s, "Abcdefghijklmnopqrstuvw",
                      "\x00\x00\x00\x00\x00\x00\xF8\x3F"s) +
                RawRecord(0x00000001U, "Nineteen-characters", "Ray\0hidden-bytes"s, Double(-2.25)) +
                RawRecord(0x80000000U, "TwentyBytesNoZeroEnd", "TwentyFourBytesNoZeroEnd", Double(0.1)),
            "0) id = -1 name =  \t surname = Abcdefghijklmnopqrstuvw \tsalary = 1.500000\n"
            "1) id = 1 name = Nineteen-characters \t surname = Ray \tsalary = -2.250000\n"
            "2) id = -2147483648 name = TwentyBytesNoZeroEnd \t surname = TwentyFourBytesNoZeroEnd"
            " \tsalary = 0.100000\n"},
        ListingCase{"text_bytes_pass_unchanged",
                    Record(std::numeric_limits<std::int32_t>::max(), "%s%n%x%%", "\t\n\r\x7f", 1e20) +
                        std::string(56, '\0') + Record(42, "\xC3\xA9\xFF\x01", "\x80\xFE", -0.0),
                    "0) id = 2147483647 name = %s%n%x%% \t surname = \t\n\r\x7f \tsalary = "
                    "100000000000000000000.000000\n"
                    "1) id = 0 name =  \t surname =  \tsalary = 0.000000\n"
                    "2) id = 42 name = \xC3\xA9\xFF\x01 \t surname = \x80\xFE \tsalary = -0.000000\n"},
        ListingCase{"salaries_that_are_not_finite_or_round",
                    Record(7, "Inf", "Plus", std::numeric_limits<double>::infinity()) +
                        Record(8, "Inf", "Minus", -std::numeric_limits<double>::infinity()) +
                        Record(9, "Round", "Half", 123456789.125),
                    "0) id = 7 name = Inf \t surname = Plus \tsalary = inf\n"
                    "1) id = 8 name = Inf \t surname = Minus \tsalary = -inf\n"
                    "2) id = 9 name = Round \t surname = Half \tsalary = 123456789.125000\n"},
        // C libraries differ on the sign of a NaN; every host lists it.
        ListingCase{"not_a_number_keeps_its_sign",
                    Record(1, "NaN", "Plus", std::numeric_limits<double>::quiet_NaN()) +
                        Record(2, "NaN", "Minus", -std::numeric_limits<double>::quiet_NaN()) +
                        RawRecord(3, "NaN", "Payload", "\x01\x00\x00\x00\x00\x00\xF0\xFF"s),
                    "0) id = 1 name = NaN \t surname = Plus \tsalary = nan\n"
                    "1) id = 2 name = NaN \t surname = Minus \tsalary = -nan\n"
                    "2) id = 3 name = NaN \t surname = Payload \tsalary = -nan\n"}),
    [](const testing::TestParamInfo<ListingCase> &info) { return std::string(info.param.what); });

// Ties the sample file on disk to PeopleOutput: a change to one needs the same change to the
// other. As a plain TEST it is registered under Listing, apart from the Records/Listing cases.
TEST(Listing, SampleDataFileListsItsThreeCitizens)
{
    const TempDir dir;
    dir.write("citizens.dat", test_support::ReadFile(SAMPLE_DATA));
    ExpectOutcome(RunIn(dir), PeopleOutput, "", 0);
}

// The program's main takes no parameters, so even "missing.dat" must not replace citizens.dat, and
// an option such as --help must not print anything else.
TEST(Listing, ArgumentsChangeNothing)
{
    const TempDir dir;
    dir.write("citizens.dat", People);
    for (const std::vector<std::string> &args : std::vector<std::vector<std::string>>{
             {"-h"}, {"--help", "--version"}, {"missing.dat"}, {""}, {"%s%n", "a b", "\n"}}) {
        // Labels a failure with the first argument, so each list above needs at least one entry;
        // front() on an empty vector is undefined.
        SCOPED_TRACE(args.front());
        Options options;
        options.args = args;
        ExpectOutcome(RunIn(dir, options), PeopleOutput, "", 0);
    }
}

// --- files that cannot be read in full ------------------------------------------

enum class Data { Bytes, Missing, Directory, Unreadable };

// The bytes matter only for the Bytes and Unreadable kinds, which write a file. The expected
// output holds for hosts where the open behaves as on Linux; the test swaps it for a directory on
// Windows.
struct FailureCase {
    const char *what;
    Data kind;
    std::string bytes;
    std::string out;
};

void PrintTo(const FailureCase &c, std::ostream *os)
{
    *os << c.what;
}

class ReadFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(ReadFailure, IsReportedOnStandardOutputAndExitsOne)
{
    const FailureCase &c = GetParam();
    // Root's open would succeed despite the removed permissions, and the program would list the
    // citizens instead of failing.
    if (c.kind == Data::Unreadable && geteuid() == 0) {
        GTEST_SKIP() << "root reads files whatever their mode";
    }
    const TempDir dir;
    const auto data = dir.path() / "citizens.dat";
    if (c.kind == Data::Bytes || c.kind == Data::Unreadable) {
        dir.write("citizens.dat", c.bytes);
    }
    // Permissions are removed only after the write above, since they can be changed only on a file
    // that exists.
    if (c.kind == Data::Unreadable) {
        std::filesystem::permissions(data, std::filesystem::perms::none);
    }
    // On Linux fopen can open a directory for reading and the error comes from the read. The
    // program therefore takes its failed-read path twice rather than its failed-open path.
    if (c.kind == Data::Directory) {
        std::filesystem::create_directory(data);
    }
    // A Windows program cannot open a directory as a file at all.
    const bool opens = c.kind != Data::Directory || !Host.windows();
    // The failure is expected on standard output, with standard error empty: the program keeps
    // standard error for output that could not be written.
    ExpectOutcome(RunIn(dir), opens ? c.out : Header + OpenFailed, "", 1);
}

// The cut files sit on the edges of the 168-byte set. At 112 bytes the first reader, which asks
// for one block of 168, gets 0 items and the second, which asks for three of 56, gets 2; both
// count as incomplete. At 167 a single missing byte has the same result.
INSTANTIATE_TEST_SUITE_P(
    Files, ReadFailure,
    testing::Values(
        FailureCase{"no_file", Data::Missing, "", Header + OpenFailed},
        FailureCase{"unreadable_file", Data::Unreadable, People, Header + OpenFailed},
        FailureCase{"empty_file", Data::Bytes, "", Header + ReadFailed + ReadFailed},
        FailureCase{"one_byte", Data::Bytes, "\x01", Header + ReadFailed + ReadFailed},
        FailureCase{"two_whole_records", Data::Bytes, People.substr(0, 112),
                    Header + ReadFailed + ReadFailed},
        FailureCase{"one_byte_short", Data::Bytes, People.substr(0, 167), Header + ReadFailed + ReadFailed},
        FailureCase{"directory_read_error", Data::Directory, "", Header + ReadFailed + ReadFailed}),
    [](const testing::TestParamInfo<FailureCase> &info) { return std::string(info.param.what); });

// --- output that cannot be written ----------------------------------------------

struct OutputCase {
    const char *what;
    Stdout out;
    // Bytes of standard output that may be written in the SizeLimited cases, and the length of the
    // prefix the test then expects. The other cases give 0.
    long sizeLimit;
    bool haveData;       // a good data file, or none at all (the fatal path)
    std::string reason;  // the error's text, as the C library on Linux words it
};

void PrintTo(const OutputCase &c, std::ostream *os)
{
    *os << c.what;
}

class OutputFailure : public testing::TestWithParam<OutputCase> {};

// Covers both ways the program ends: the return from main and the exit in Fail. Both pass through
// CheckOutput, so a lost output must give the same message and status 1 with or without a data
// file.
TEST_P(OutputFailure, IsReportedOnStandardErrorAndExitsOne)
{
    const OutputCase &c = GetParam();
    const TempDir dir;
    if (c.haveData) {
        dir.write("citizens.dat", People);
    }
    Options options;
    options.out = c.out;
    options.fileSizeLimit = c.sizeLimit;
    const Outcome got = RunIn(dir, options);
    EXPECT_TRUE(Host.IsWriteError(got.err, "citizen_viewer", c.reason)) << got.err;
    EXPECT_EQ(got.status, 1);
    if (c.out == Stdout::SizeLimited) {
        // What did fit arrived intact.
        const std::string full = Host.Text(c.haveData ? PeopleOutput : Header + OpenFailed);
        // With plain newlines the header is 61 bytes. A limit of 100 leaves 39 bytes of the first
        // record line, ending right after "Holt"; a limit of 60 drops just the header's last
        // newline.
        EXPECT_EQ(got.out, full.substr(0, static_cast<std::size_t>(c.sizeLimit)));
    }
}

const std::string NoSpace = "No space left on device";
const std::string BadFd = "Bad file descriptor";
// The program does nothing about signals itself, so it can report this error only if it starts
// with SIGPIPE ignored; the default action would end it before CheckOutput. The same holds for
// SIGXFSZ and the "File too large" cases.
const std::string Pipe = "Broken pipe";
const std::string TooLarge = "File too large";

INSTANTIATE_TEST_SUITE_P(
    Streams, OutputFailure,
    testing::Values(OutputCase{"dev_full", Stdout::DevFull, 0, true, NoSpace},
                    OutputCase{"dev_full_no_file", Stdout::DevFull, 0, false, NoSpace},
                    OutputCase{"closed", Stdout::Closed, 0, true, BadFd},
                    OutputCase{"closed_no_file", Stdout::Closed, 0, false, BadFd},
                    OutputCase{"broken_pipe", Stdout::BrokenPipe, 0, true, Pipe},
                    OutputCase{"partial_flush", Stdout::SizeLimited, 100, true, TooLarge},
                    OutputCase{"partial_flush_no_file", Stdout::SizeLimited, 60, false, TooLarge}),
    [](const testing::TestParamInfo<OutputCase> &info) { return std::string(info.param.what); });

// --- faults only a preloaded library can cause -----------------------------------

struct FaultCase {
    const char *what;
    // NAME=value entries for the fault library; the preload entry itself is added by RunWithFaults
    // and does not belong here.
    std::vector<std::string> env;
    std::string data;
    Stdout out;
    std::string expectOut;
    std::string expectErr;
    int status;
};

void PrintTo(const FaultCase &c, std::ostream *os)
{
    *os << c.what;
}

class InjectedFault : public testing::TestWithParam<FaultCase> {};

// Runs the program with one case's faults and checks both streams and the status, so a fault must
// change neither what was printed before it nor how the run reports it.
TEST_P(InjectedFault, EndsTheRunAsAUserWouldExpect)
{
#ifdef UNDER_ASAN
    GTEST_SKIP() << "a preloaded allocator cannot stand in front of AddressSanitizer's";
#endif
    const FaultCase &c = GetParam();
    const TempDir dir;
    dir.write("citizens.dat", c.data);
    Options options;
    options.env = c.env;
    options.out = c.out;
    ExpectOutcome(RunWithFaults(dir, options), c.expectOut, c.expectErr, c.status);
}

// One whole record and 44 bytes of the second, so the first reader reports a failed read and the
// run goes on to the second, where the injected fault strikes.
const std::string Short = People.substr(0, 100);

// The heap block is 168 bytes, so 168 makes that malloc fail, while 167 shows that the library
// lets other sizes through. FAULT_FOPEN_OK=1 lets the static read open its file and fails the heap
// read's open. With both faults set, the open error is expected, because ReadDataDynamic opens the
// file before it allocates. In all these failures the first reader's output must still be there.
INSTANTIATE_TEST_SUITE_P(
    Preload, InjectedFault,
    testing::Values(FaultCase{"no_fault_set", {}, People, Stdout::File, PeopleOutput, "", 0},
                    FaultCase{"other_allocation_sizes_work",
                              {"FAULT_MALLOC_FAIL_SIZE=167"},
                              People,
                              Stdout::File,
                              PeopleOutput,
                              "",
                              0},
                    FaultCase{"allocation_fails",
                              {"FAULT_MALLOC_FAIL_SIZE=168"},
                              People,
                              Stdout::File,
                              Header + PeopleListing + NoMemory,
                              "",
                              1},
                    FaultCase{"allocation_fails_after_short_read",
                              {"FAULT_MALLOC_FAIL_SIZE=168"},
                              Short,
                              Stdout::File,
                              Header + ReadFailed + NoMemory,
                              "",
                              1},
                    FaultCase{"allocation_fails_output_full",
                              {"FAULT_MALLOC_FAIL_SIZE=168"},
                              People,
                              Stdout::DevFull,
                              "",
                              "citizen_viewer: write error: " + NoSpace + "\n",
                              1},
                    FaultCase{"second_open_fails",
                              {"FAULT_FOPEN_OK=1"},
                              People,
                              Stdout::File,
                              Header + PeopleListing + OpenFailed,
                              "",
                              1},
                    FaultCase{"second_open_fails_after_short_read",
                              {"FAULT_FOPEN_OK=1"},
                              Short,
                              Stdout::File,
                              Header + ReadFailed + OpenFailed,
                              "",
                              1},
                    FaultCase{"missing_file_wins_over_memory",
                              {"FAULT_FOPEN_OK=1", "FAULT_MALLOC_FAIL_SIZE=168"},
                              People,
                              Stdout::File,
                              Header + PeopleListing + OpenFailed,
                              "",
                              1}),
    [](const testing::TestParamInfo<FaultCase> &info) { return std::string(info.param.what); });

// --- what the caller's environment must not change ----------------------------

// Sets NAME=value entries in this process's environment, as a caller would
// hand them down, and restores what was there before.
class Inherited {
  public:
    // Each entry must contain '='. It is split at the first one, so "FAULT_MALLOC_FAIL_SIZE=168"
    // gives that name and the value 168, and a value may itself contain '='.
    explicit Inherited(const std::vector<std::string> &entries)
    {
        for (const std::string &entry : entries) {
            const std::string name = entry.substr(0, entry.find('='));
            const char *before = std::getenv(name.c_str());
            // The old value is copied into a string before setenv runs, because the pointer from
            // getenv may no longer be valid after the variable changes.
            saved_.push_back({name, before != nullptr, before != nullptr ? before : ""});
            setenv(name.c_str(), entry.substr(name.size() + 1).c_str(), 1);
        }
    }
    ~Inherited()
    {
        for (const Saved &s : saved_) {
            // Being unset and being set to an empty value are different states, and the flag keeps
            // them apart: a variable that did not exist is removed again rather than left empty.
            if (s.was) {
                setenv(s.name.c_str(), s.value.c_str(), 1);
            } else {
                unsetenv(s.name.c_str());
            }
        }
    }
    // A copy would restore the same variables a second time, possibly over values set in between.
    Inherited(const Inherited &) = delete;
    Inherited &operator=(const Inherited &) = delete;

  private:
    struct Saved {
        std::string name;
        bool was;
        std::string value;
    };
    std::vector<Saved> saved_;
};

// Has no expected standard error because the test requires it to be empty in each case. That is
// also how a complaint from the dynamic linker would be noticed.
struct EnvironmentCase {
    const char *what;
    std::vector<std::string> inherited;
    std::vector<std::string> set;  // by the case
    bool faults;                   // the case runs with the fault library
    std::string expectOut;
    int status;
};

void PrintTo(const EnvironmentCase &c, std::ostream *os)
{
    *os << c.what;
}

class CallerEnvironment : public testing::TestWithParam<EnvironmentCase> {};

TEST_P(CallerEnvironment, DoesNotUndoWhatTheCaseSets)
{
    const EnvironmentCase &c = GetParam();
#ifdef UNDER_ASAN
    // Only the cases that load the fault library are skipped; the others still run under
    // AddressSanitizer.
    if (c.faults) {
        GTEST_SKIP() << "a preloaded allocator cannot stand in front of AddressSanitizer's";
    }
#endif
    const TempDir dir;
    dir.write("citizens.dat", People);
    Options options;
    options.env = c.set;
    // Needs a name so that it lives until the end of the test: an unnamed temporary would restore
    // the environment before the program starts. Setting LD_PRELOAD here does not affect the test
    // process, whose libraries were loaded at its start.
    const Inherited inherited(c.inherited);
    ExpectOutcome(c.faults ? RunWithFaults(dir, options) : RunIn(dir, options), c.expectOut, "", c.status);
}

// The same entry RunWithFaults adds, but meant for the caller's side, where it must have no effect
// on the program.
const std::string Preload = "LD_PRELOAD=" + FaultPreload.string();

// Each case would end differently if the inherited value won. In the first, a leaked preload with
// size 168 would end the run with "Not enough memory."; in the third, so would 168 if it were kept
// over the case's 167. The last works the other way round: the allocation must fail, which proves
// that the case's own library was loaded in place of the inherited path.
INSTANTIATE_TEST_SUITE_P(
    Runner, CallerEnvironment,
    testing::Values(EnvironmentCase{"inherited_preload_is_not_passed_on",
                                    {Preload, "FAULT_MALLOC_FAIL_SIZE=168"},
                                    {},
                                    false,
                                    PeopleOutput,
                                    0},
                    // Not an audit library: the dynamic linker would complain on standard error.
                    EnvironmentCase{"inherited_audit_library_is_not_passed_on",
                                    {"LD_AUDIT=" + FaultPreload.string()},
                                    {},
                                    false,
                                    PeopleOutput,
                                    0},
                    EnvironmentCase{"case_entry_replaces_inherited_one",
                                    {"FAULT_MALLOC_FAIL_SIZE=168"},
                                    {"FAULT_MALLOC_FAIL_SIZE=167"},
                                    true,
                                    PeopleOutput,
                                    0},
                    EnvironmentCase{"case_preload_replaces_inherited_one",
                                    {"LD_PRELOAD=/nonexistent/libnothing.so"},
                                    {"FAULT_MALLOC_FAIL_SIZE=168"},
                                    true,
                                    Header + PeopleListing + NoMemory,
                                    1}),
    [](const testing::TestParamInfo<EnvironmentCase> &info) { return std::string(info.param.what); });

}  // namespace
