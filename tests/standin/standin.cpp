// A stand-in for the emulator "Rage.exe" in tests: it records how it was
// started and what the emulator folder holds while it runs, then ends when
// told. Settings come from environment variables, or from a control file
// "Rage.control" beside the program (one NAME=value per line):
//   MARQUEE_STANDIN_REPORT     report file (default: "Rage.report" beside the program)
//   MARQUEE_STANDIN_WRITE      a file to create, relative to the working folder
//   MARQUEE_STANDIN_WAIT_FILE  end once this file exists (or its folder is gone)
//   MARQUEE_STANDIN_SLEEP_MS   end after this many milliseconds
//   MARQUEE_STANDIN_EXIT_CODE  the exit code (default 0)
//   MARQUEE_STANDIN_IGNORE_TERM  "1": ignore the terminate signal, as a hung program does
//   MARQUEE_STANDIN_CHILD_PID_FILE  start a helper process that runs until it is
//                              killed, and write its identifier to this file
// The report is complete when it appears (written beside, then renamed):
//   pid <id> / cwd <folder> / arg <text> (one per argument) /
//   entry <path relative to the working folder> (one per file or folder)

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>

#ifdef _WIN32
#include <process.h>
#define getpid _getpid
#else
#include <csignal>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

std::map<std::string, std::string> readControlFile(const fs::path& path)
{
    std::map<std::string, std::string> values;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        const auto equals = line.find('=');
        if (equals != std::string::npos)
            values[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return values;
}

} // namespace

int main(int argc, char** argv)
{
    std::error_code error;
    const fs::path self = fs::absolute(argv[0], error);
    const fs::path folder = self.parent_path();
    const auto control = readControlFile(folder / "Rage.control");
    auto setting = [&](const char* name) -> std::string {
        if (const char* value = std::getenv(name))
            return value;
        const auto found = control.find(name);
        return found == control.end() ? std::string() : found->second;
    };

#ifndef _WIN32
    if (setting("MARQUEE_STANDIN_IGNORE_TERM") == "1")
        std::signal(SIGTERM, SIG_IGN);
    if (const std::string childFile = setting("MARQUEE_STANDIN_CHILD_PID_FILE"); !childFile.empty()) {
        const pid_t child = fork();
        if (child == 0) {
            for (;;)
                pause();
        }
        std::ofstream(childFile + ".part") << child << '\n';
        fs::rename(childFile + ".part", childFile, error);
    }
#endif

    const std::string reportSetting = setting("MARQUEE_STANDIN_REPORT");
    const fs::path report = reportSetting.empty() ? folder / "Rage.report" : fs::path(reportSetting);
    const fs::path cwd = fs::current_path(error);

    if (const std::string write = setting("MARQUEE_STANDIN_WRITE"); !write.empty()) {
        std::ofstream(cwd / write) << "written by the emulator\n";
    }

    std::ostringstream text;
    text << "pid " << getpid() << '\n' << "cwd " << cwd.string() << '\n';
    for (int i = 1; i < argc; ++i)
        text << "arg " << argv[i] << '\n';
    for (auto it = fs::recursive_directory_iterator(cwd, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
        const fs::path relative = fs::relative(it->path(), cwd, error);
        if (it->path() != report)
            text << "entry " << relative.generic_string() << '\n';
    }
    const fs::path partial = report.string() + ".part";
    {
        std::ofstream out(partial, std::ios::binary);
        out << text.str();
    }
    fs::rename(partial, report, error);

    const std::string waitFile = setting("MARQUEE_STANDIN_WAIT_FILE");
    const std::string sleepMs = setting("MARQUEE_STANDIN_SLEEP_MS");
    const auto deadline = std::chrono::steady_clock::now()
        + std::chrono::milliseconds(sleepMs.empty() ? 0 : std::stoll(sleepMs));
    if (!waitFile.empty()) {
        // The folder of the wait file goes with the test that made it: a
        // stand-in that a failed or killed test left waiting ends then,
        // instead of holding the test run's output open for ever.
        const fs::path waitFolder = fs::path(waitFile).parent_path();
        while (!fs::exists(waitFile, error) && fs::is_directory(waitFolder, error))
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } else if (!sleepMs.empty()) {
        std::this_thread::sleep_until(deadline);
    }

    const std::string exitCode = setting("MARQUEE_STANDIN_EXIT_CODE");
    return exitCode.empty() ? 0 : std::atoi(exitCode.c_str());
}
