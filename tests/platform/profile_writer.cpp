// A second process for the profile concurrency tests.
//   profile_writer cycle FILE FIRST
//       Writes every key of profile_writer.h with the iteration number FIRST, then FIRST + 1,
//       and so on until killed. Prints "written" after each write.
//   profile_writer fill FILE SECTION COUNT GO
//       Waits for the file GO to exist, then writes keys K0..K<COUNT-1> of SECTION twice:
//       "1" in a first pass, "2" in a second.
//   profile_writer count FILE STOP sleep|run
//       Adds one to the key Total of the section Count in a transaction of its own, again and
//       again, back to back, until the file STOP exists; each transaction keeps the lock for
//       20 ms and more, asleep or running. Prints "counting" after the first and the number it
//       added at the end.
//   profile_writer patient FILE
//       Writes the key Waited=1 of the section Lock, willing to wait a minute for another
//       process's lock, as a program does that SIGTERM ends; prints "waiting" first.
// Exits with 1 as soon as a write fails.

#include "profile_writer.h"
#include "platform/ProfileFile.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

int cycle(const std::string& file, long first) {
    for (long iteration = first;; ++iteration) {
        const std::string value = std::to_string(iteration);
        for (int s = 0; s < profile_writer::Sections; ++s) {
            for (const char* key : profile_writer::Keys) {
                if (!platform::writeProfileString(profile_writer::sectionName(s), key, value, file))
                    return 1;
                std::fputs("written\n", stdout);
                std::fflush(stdout);
            }
        }
    }
}

int fill(const std::string& file, const std::string& section, int count, const std::string& go) {
    while (::access(go.c_str(), F_OK) != 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    for (const char* pass : {"1", "2"}) {
        for (int i = 0; i < count; ++i) {
            if (!platform::writeProfileString(section, std::string("K").append(std::to_string(i)),
                                              pass, file))
                return 1;
        }
    }
    return 0;
}

int count(const std::string& file, const std::string& stop, bool asleep) {
    const auto hold = std::chrono::milliseconds(20);
    long added = 0;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (::access(stop.c_str(), F_OK) != 0 && std::chrono::steady_clock::now() < limit) {
        platform::ProfileTransaction transaction(file);
        const long total = std::atol(transaction.read("Count", "Total", "0").c_str());
        if (asleep) {
            std::this_thread::sleep_for(hold);
        } else {
            const auto end = std::chrono::steady_clock::now() + hold;
            while (std::chrono::steady_clock::now() < end) {
            }
        }
        if (!transaction.write("Count", "Total", std::to_string(total + 1)) ||
            !transaction.commit())
            return 1;
        if (++added == 1) {
            std::fputs("counting\n", stdout);
            std::fflush(stdout);
        }
    }
    std::printf("%ld\n", added);
    return 0;
}

void abandonWaits(int) {
    platform::abandonProfileLockWaits();
}

int patient(const std::string& file) {
    struct sigaction action {};
    action.sa_handler = &abandonWaits;
    ::sigaction(SIGTERM, &action, nullptr);
    platform::setProfileLockPatience(std::chrono::minutes(1));
    std::fputs("waiting\n", stdout);
    std::fflush(stdout);
    return platform::writeProfileString("Lock", "Waited", "1", file) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL); // never outlive the test
    const std::string_view mode = argc > 1 ? argv[1] : "";
    if (mode == "cycle" && argc == 4)
        return cycle(argv[2], std::atol(argv[3]));
    if (mode == "fill" && argc == 6)
        return fill(argv[2], argv[3], std::atoi(argv[4]), argv[5]);
    if (mode == "count" && argc == 5)
        return count(argv[2], argv[3], std::string_view(argv[4]) == "sleep");
    if (mode == "patient" && argc == 3)
        return patient(argv[2]);
    std::fputs(
        "usage: profile_writer cycle FILE FIRST | fill FILE SECTION COUNT GO | count FILE STOP "
        "sleep|run | patient FILE\n",
        stderr);
    return 2;
}
