// citizen_viewer: lists the three citizen records of "citizens.dat" twice,
// once read into static storage and once into a heap block.
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// One citizen, laid out in memory exactly as a record of "citizens.dat":
// the file is read straight into these structs with no conversion.
struct Person {
    std::int32_t id;
    char name[20];     // ended by the first zero byte, if it has one
    char surname[24];  // ended by the first zero byte, if it has one
    double salary;
};

static_assert(std::endian::native == std::endian::little, "the file's numbers are little-endian");
static_assert(std::numeric_limits<double>::is_iec559 && sizeof(double) == 8, "salary is binary64");
static_assert(sizeof(Person) == 56, "a record of citizens.dat is 56 bytes");
static_assert(offsetof(Person, salary) == 48, "salary sits at byte 48 of a record");
static_assert(sizeof(void *) == 8, "the size report expects 8-byte pointers");

constexpr std::int32_t RecordCount = 3;
constexpr const char DataFile[] = "citizens.dat";

Person Citizens[RecordCount];
Person *Omada = nullptr;

static_assert(sizeof Citizens == 168, "a record set is 168 bytes");

// Precisions for %.*s, so that a text with no zero byte stays inside its field.
constexpr int NameWidth = sizeof(Person::name);
constexpr int SurnameWidth = sizeof(Person::surname);

// errno of the first write to standard output that failed; 0 while none has.
int WriteError = 0;

void NoteWrite(int result)
{
    if (result < 0 && WriteError == 0) {
        WriteError = errno != 0 ? errno : EIO;
    }
}

// Flushes standard output and gives the exit status: a run whose output did
// not all arrive fails, whatever it would have ended with.
int CheckOutput(int status)
{
    NoteWrite(std::fflush(stdout));
    if (WriteError == 0 && std::ferror(stdout) != 0) {
        WriteError = EIO;
    }
    if (WriteError == 0) {
        return status;
    }
    // Standard error is the last place to report to; its own failure goes unreported.
    (void)std::fprintf(stderr, "citizen_viewer: write error: %s\n", std::strerror(WriteError));
    return 1;
}

[[noreturn]] void Fail(const char *message)
{
    NoteWrite(std::puts(message));
    std::exit(CheckOutput(1));
}

void ShowData(const Person *people, std::int32_t count)
{
    for (std::int32_t i = 0; i < count; ++i) {
        const Person &p = people[i];
        // C libraries differ on whether a NaN shows its sign bit ("-nan" or
        // "nan"): the format writes it, so that every host lists the same
        // bytes. A second format, not a %s, keeps the common line as cheap.
        const bool negativeNaN = std::isnan(p.salary) && std::signbit(p.salary);
        NoteWrite(std::printf(negativeNaN ? "%d) id = %d name = %.*s \t surname = %.*s \tsalary = -%lf\n"
                                          : "%d) id = %d name = %.*s \t surname = %.*s \tsalary = %lf\n",
                              i, p.id, NameWidth, p.name, SurnameWidth, p.surname,
                              negativeNaN ? std::fabs(p.salary) : p.salary));
    }
}

std::FILE *OpenData()
{
    std::FILE *file = std::fopen(DataFile, "rb");
    if (file == nullptr) {
        Fail("\nError opening file citizens.dat");
    }
    return file;
}

// Both readers return whether they could read a whole record set.
bool ReadData()
{
    std::FILE *file = OpenData();
    const bool complete = std::fread(Citizens, sizeof Citizens, 1, file) == 1;
    if (complete) {
        ShowData(Citizens, RecordCount);
    } else {
        NoteWrite(std::puts("\nAn error has occurred."));
    }
    (void)std::fclose(file);  // read-only: closing loses nothing
    return complete;
}

bool ReadDataDynamic()
{
    std::FILE *file = OpenData();
    Omada = static_cast<Person *>(std::malloc(sizeof Citizens));
    if (Omada == nullptr) {
        Fail("Not enough memory.");
    }
    const bool complete = std::fread(Omada, sizeof(Person), RecordCount, file) == RecordCount;
    if (complete) {
        ShowData(Omada, RecordCount);
    } else {
        NoteWrite(std::puts("\nAn error has occurred."));
    }
    (void)std::fclose(file);  // read-only: closing loses nothing
    std::free(Omada);
    Omada = nullptr;
    return complete;
}

}  // namespace

int main()
{
    NoteWrite(std::printf("Size of Person : %d\n", static_cast<int>(sizeof(Person))));
    NoteWrite(std::printf("Size of Citizens : %d\n", static_cast<int>(sizeof Citizens)));
    // The size of the handle, not of the block it points to.
    // NOLINTNEXTLINE(bugprone-sizeof-expression)
    NoteWrite(std::printf("Size of Omada : %d\n", static_cast<int>(sizeof Omada)));
    const bool staticRead = ReadData();
    const bool heapRead = ReadDataDynamic();
    // A short read is reported and the run goes on, but the run has failed.
    return CheckOutput(staticRead && heapRead ? 0 : 1);
}
