// Runs citizen_viewer over a few hundred random data files and checks what
// must hold for any file: how a run ends, and that each listed field shows
// exactly the bytes the file holds for it. The seed is fixed so a failure
// repeats; CITIZEN_VIEWER_SEED=N runs another series.
#include "program_run.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <string_view>

namespace {

const std::filesystem::path Program = test_support::ProgramPath("CITIZEN_VIEWER", CITIZEN_VIEWER);
const test_support::Host Host(Program);
constexpr int Files = 300;
constexpr std::size_t RecordSize = 56;
constexpr std::size_t SetSize = 3 * RecordSize;

const std::string Header = Host.Text("Size of Person : 56\nSize of Citizens : 168\nSize of Omada : 8\n");
const std::string ReadFailed = Host.Text("\nAn error has occurred.\n");
const std::string ShortFileOutput = Header + ReadFailed + ReadFailed;
const std::string LineEnd = Host.Text("\n");

std::uint64_t Seed()
{
    const char *value = std::getenv("CITIZEN_VIEWER_SEED");
    return value != nullptr ? std::strtoull(value, nullptr, 10) : 20261221;
}

// A text field: either ended by a zero byte at a random place, with random
// bytes after it, or holding no zero byte at all. Every byte value occurs.
std::string RandomText(std::mt19937_64 &random, std::size_t width)
{
    std::uniform_int_distribution<int> anyByte(0, 255);
    std::uniform_int_distribution<int> nonZero(1, 255);
    std::string text;
    for (std::size_t i = 0; i < width; ++i) {
        text += static_cast<char>(nonZero(random));
    }
    if (random() % 4 != 0) {
        const std::size_t end = random() % width;
        text[end] = '\0';
        for (std::size_t i = end + 1; i < width; ++i) {
            text[i] = static_cast<char>(anyByte(random));
        }
    }
    return text;
}

double RandomSalary(std::mt19937_64 &random)
{
    constexpr double Special[] = {0.0,
                                  -0.0,
                                  1.5,
                                  -2.25,
                                  0.1,
                                  1e-300,
                                  5e-324,
                                  1e300,
                                  std::numeric_limits<double>::max(),
                                  std::numeric_limits<double>::lowest(),
                                  std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN(),
                                  -std::numeric_limits<double>::quiet_NaN(),
                                  123456.789,
                                  -987654321.5};
    switch (random() % 3) {
    case 0:
        return Special[random() % std::size(Special)];
    case 1:
        return std::uniform_real_distribution<double>(-1e7, 1e7)(random);
    default:
        return std::bit_cast<double>(random());  // any bit pattern, NaNs with payloads included
    }
}

std::string RandomFile(std::mt19937_64 &random)
{
    std::string file;
    for (int record = 0; record < 3; ++record) {
        const auto id = static_cast<std::uint32_t>(random());
        const double salary = RandomSalary(random);
        char bytes[RecordSize];
        std::memcpy(bytes, &id, 4);
        std::memcpy(bytes + 4, RandomText(random, 20).data(), 20);
        std::memcpy(bytes + 24, RandomText(random, 24).data(), 24);
        std::memcpy(bytes + 48, &salary, 8);
        file.append(bytes, RecordSize);
    }
    for (int extra = 0; extra < 232; ++extra) {
        file += static_cast<char>(random());
    }
    return file.substr(0, random() % 401);  // 0 to 400 bytes
}

// What a field shows: its bytes up to the first zero byte, or all of them.
std::string_view Shown(std::string_view field)
{
    return field.substr(0, std::min(field.find('\0'), field.size()));
}

// Consumes `bytes`, as the program writes them, from the front of `rest`.
::testing::AssertionResult Take(std::string_view &rest, std::string_view bytes, const char *what)
{
    const std::string expected = Host.Text(bytes);
    if (rest.substr(0, expected.size()) != expected) {
        return ::testing::AssertionFailure() << what << ": expected \"" << expected << "\" at \""
                                             << rest.substr(0, expected.size() + 20) << "\"";
    }
    rest.remove_prefix(expected.size());
    return ::testing::AssertionSuccess();
}

// Not a number: spelled with its sign, the same on every host.
std::string NonFinite(double salary)
{
    return std::string(std::signbit(salary) ? "-" : "") + (std::isnan(salary) ? "nan" : "inf");
}

// The salary as listed: fixed point with six decimals, read back.
::testing::AssertionResult SalaryMatches(std::string_view text, double salary)
{
    const std::string copy(text);
    if (!std::isfinite(salary)) {
        if (copy == NonFinite(salary)) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure()
               << "salary listed as \"" << copy << "\", not " << NonFinite(salary);
    }
    char *end = nullptr;
    const double listed = std::strtod(copy.c_str(), &end);
    const bool sixDecimals = copy.size() > 7 && copy[copy.size() - 7] == '.';
    const bool same = listed == salary || std::abs(listed - salary) <= 5e-7;
    if (end != copy.c_str() + copy.size() || !sixDecimals || !same) {
        return ::testing::AssertionFailure() << "salary " << salary << " listed as \"" << copy << "\"";
    }
    return ::testing::AssertionSuccess();
}

// Checks one record line at the front of `rest` against the record's bytes.
::testing::AssertionResult TakeRecordLine(std::string_view &rest, int index, std::string_view record)
{
    std::int32_t id = 0;
    double salary = 0;
    std::memcpy(&id, record.data(), 4);
    std::memcpy(&salary, record.data() + 48, 8);
    auto result = Take(rest, std::to_string(index) + ") id = " + std::to_string(id) + " name = ", "id");
    if (result) {
        result = Take(rest, Shown(record.substr(4, 20)), "name");
    }
    if (result) {
        result = Take(rest, " \t surname = ", "separator");
    }
    if (result) {
        result = Take(rest, Shown(record.substr(24, 24)), "surname");
    }
    if (result) {
        result = Take(rest, " \tsalary = ", "separator");
    }
    if (!result) {
        return result;
    }
    const std::size_t end = rest.find(LineEnd);
    if (end == std::string_view::npos) {
        return ::testing::AssertionFailure() << "record line " << index << " has no line end";
    }
    result = SalaryMatches(rest.substr(0, end), salary);
    rest.remove_prefix(end + LineEnd.size());
    return result;
}

::testing::AssertionResult IsListing(std::string_view listing, std::string_view file)
{
    std::string_view rest = listing;
    for (int i = 0; i < 3; ++i) {
        auto result = TakeRecordLine(rest, i, file.substr(RecordSize * i, RecordSize));
        if (!result) {
            return result;
        }
    }
    if (!rest.empty()) {
        return ::testing::AssertionFailure() << "more after the third record: \"" << rest << "\"";
    }
    return ::testing::AssertionSuccess();
}

TEST(RandomFiles, EveryFileEndsAsItsLengthSaysAndListsItsOwnBytes)
{
    const std::uint64_t seed = Seed();
    std::mt19937_64 random(seed);
    for (int n = 0; n < Files; ++n) {
        const std::string file = RandomFile(random);
        SCOPED_TRACE("seed " + std::to_string(seed) + ", file " + std::to_string(n) + " of " +
                     std::to_string(file.size()) + " bytes");
        const test_support::TempDir dir;
        dir.write("citizens.dat", file);
        const test_support::Outcome got = test_support::RunProgram(Program, dir.path());
        ASSERT_EQ(got.err, "");
        if (file.size() < SetSize) {
            ASSERT_EQ(got.status, 1);
            ASSERT_EQ(got.out, ShortFileOutput);
            continue;
        }
        ASSERT_EQ(got.status, 0);
        ASSERT_EQ(got.out.substr(0, Header.size()), Header);
        const std::string_view listings = std::string_view(got.out).substr(Header.size());
        const std::string_view first = listings.substr(0, listings.size() / 2);
        ASSERT_EQ(first, listings.substr(listings.size() / 2)) << "the two listings differ";
        ASSERT_TRUE(IsListing(first, file));
    }
}

}  // namespace
