#include "program_run.hpp"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace test_support {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void ThrowErrno(const std::string &what)
{
    throw std::system_error(errno, std::generic_category(), what);
}

// Only async-signal-safe calls from here on: this runs in the forked child.
[[noreturn]] void StartChild(const char *file, const fs::path &cwd, const Options &options, int outFd,
                             int errFd, char **argv, char **envp)
{
    const int in = open("/dev/null", O_RDONLY);
    if (in < 0 || dup2(in, 0) < 0 || dup2(errFd, 2) < 0 || chdir(cwd.c_str()) != 0) {
        _exit(126);
    }
    if (options.out == Stdout::Closed) {
        close(1);
    } else if (dup2(outFd, 1) < 0) {
        _exit(126);
    }
    if (options.out == Stdout::BrokenPipe) {
        (void)signal(SIGPIPE, SIG_IGN);
    }
    if (options.out == Stdout::SizeLimited) {
        const rlimit limit{static_cast<rlim_t>(options.fileSizeLimit),
                           static_cast<rlim_t>(options.fileSizeLimit)};
        (void)signal(SIGXFSZ, SIG_IGN);
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            _exit(126);
        }
    }
    for (int fd = 3; fd < 1024; ++fd) {
        close(fd);
    }
    execve(file, argv, envp);
    _exit(127);
}

int OpenOutput(const Options &options, const fs::path &outFile, int &pipeRead)
{
    switch (options.out) {
    case Stdout::DevFull:
        return open("/dev/full", O_WRONLY);
    case Stdout::BrokenPipe: {
        int fds[2];
        if (pipe(fds) != 0) {
            return -1;
        }
        pipeRead = fds[0];
        return fds[1];
    }
    case Stdout::Append:
        return open(options.appendTo.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    default:
        return open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
}

// A command name looked up in PATH, as a shell would.
std::string FindInPath(const std::string &name)
{
    if (name.find('/') != std::string::npos) {
        return name;
    }
    const char *path = std::getenv("PATH");
    std::istringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        const fs::path candidate = fs::path(dir.empty() ? "." : dir) / name;
        if (access(candidate.c_str(), X_OK) == 0) {
            return candidate.string();
        }
    }
    throw std::runtime_error("CITIZEN_TOOLS_EMULATOR: " + name + " is not in PATH");
}

// The emulator command that runs a program built for another machine, or nothing.
std::vector<std::string> Emulator()
{
    const char *value = std::getenv("CITIZEN_TOOLS_EMULATOR");
    std::istringstream in(value != nullptr ? value : "");
    std::vector<std::string> words;
    for (std::string word; in >> word;) {
        words.push_back(word);
    }
    if (!words.empty()) {
        words.front() = FindInPath(words.front());
    }
    return words;
}

std::string NameOf(const std::string &entry)
{
    return entry.substr(0, entry.find('='));
}

// The environment a run gets: the caller's, less a library it would preload
// or audit with (faketime under reprotest preloads one, which takes descriptor
// 1 when a case has closed it), and with each entry the case sets in place of
// an inherited one of that name.
std::vector<std::string> Environment(const std::vector<std::string> &set)
{
    std::vector<std::string> env;
    for (char **entry = environ; *entry != nullptr; ++entry) {
        const std::string name = NameOf(*entry);
        const bool replaced = std::any_of(set.begin(), set.end(),
                                          [&name](const std::string &own) { return NameOf(own) == name; });
        if (name != "LD_PRELOAD" && name != "LD_AUDIT" && !replaced) {
            env.emplace_back(*entry);
        }
    }
    env.insert(env.end(), set.begin(), set.end());
    return env;
}

// Null-terminated pointers into strings, as execve takes them.
std::vector<char *> Pointers(std::vector<std::string> &strings)
{
    std::vector<char *> pointers;
    pointers.reserve(strings.size() + 1);
    std::transform(strings.begin(), strings.end(), std::back_inserter(pointers),
                   [](std::string &s) { return s.data(); });
    pointers.push_back(nullptr);
    return pointers;
}

// Reads fd to its end and closes it.
std::string ReadAll(int fd)
{
    std::string bytes;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = read(fd, buffer, sizeof buffer)) != 0) {
        if (got > 0) {
            bytes.append(buffer, static_cast<std::size_t>(got));
        } else if (errno != EINTR) {
            ThrowErrno("read");
        }
    }
    close(fd);
    return bytes;
}

// The exit status, or 128 + the signal that ended the process, as a shell gives it.
int Wait(pid_t pid)
{
    int raw = 0;
    while (waitpid(pid, &raw, 0) < 0) {
        if (errno != EINTR) {
            ThrowErrno("waitpid");
        }
    }
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
}

}  // namespace

TempDir::TempDir()
{
    std::string pattern = (fs::temp_directory_path() / "program-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        ThrowErrno("mkdtemp");
    }
    path_ = pattern;
}

TempDir::~TempDir()
{
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

void TempDir::write(const std::string &name, const std::string &bytes) const
{
    std::ofstream file(path_ / name, std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file.flush()) {
        throw std::runtime_error("cannot write " + (path_ / name).string());
    }
}

fs::path ProgramPath(const char *name, const char *built)
{
    const char *given = std::getenv(name);
    return given != nullptr && *given != '\0' ? fs::path(given) : fs::path(built);
}

std::string ReadFile(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + file.string());
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Host::Host(const fs::path &program)
{
    char magic[2] = {};
    std::ifstream in(program, std::ios::binary);
    if (!in.read(magic, sizeof magic)) {
        throw std::runtime_error("cannot read " + program.string());
    }
    windows_ = magic[0] == 'M' && magic[1] == 'Z';
}

std::string Host::Text(std::string_view text) const
{
    std::string written;
    for (const char c : text) {
        if (c == '\n' && windows_) {
            written += '\r';
        }
        written += c;
    }
    return written;
}

bool Host::IsWriteError(const std::string &err, const std::string &name, const std::string &reason) const
{
    const std::string start = name + ": write error: ";
    if (!windows_) {
        return err == start + reason + "\n";
    }
    const std::string end = "\r\n";
    return err.size() > start.size() + end.size() && err.starts_with(start) && err.ends_with(end) &&
           err.find_first_of("\r\n") == err.size() - end.size();
}

Outcome RunProgram(const fs::path &program, const fs::path &cwd, const Options &options)
{
    // Output is collected outside cwd, so the program's folder holds only what the test put there.
    const TempDir collect;
    const fs::path outFile = collect.path() / "stdout";

    std::vector<std::string> args = Emulator();
    args.push_back(program.string());
    args.insert(args.end(), options.args.begin(), options.args.end());
    std::vector<std::string> env = Environment(options.env);
    std::vector<char *> argv = Pointers(args);
    std::vector<char *> envp = Pointers(env);

    int pipeRead = -1;
    const int outFd = OpenOutput(options, outFile, pipeRead);
    // A pipe, not a file, so that a file size limit leaves standard error alone.
    int errPipe[2];
    if (outFd < 0 || pipe(errPipe) != 0) {
        ThrowErrno("opening the program's output");
    }
    if (pipeRead >= 0) {
        close(pipeRead);  // nobody will read: writes to the pipe fail
    }

    const pid_t pid = fork();
    if (pid < 0) {
        ThrowErrno("fork");
    }
    if (pid == 0) {
        StartChild(args.front().c_str(), cwd, options, outFd, errPipe[1], argv.data(), envp.data());
    }
    close(outFd);
    close(errPipe[1]);

    Outcome outcome;
    outcome.err = ReadAll(errPipe[0]);
    outcome.status = Wait(pid);
    if (options.out == Stdout::File || options.out == Stdout::SizeLimited) {
        outcome.out = ReadFile(outFile);
    }
    return outcome;
}

}  // namespace test_support
