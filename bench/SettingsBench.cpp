// The settings file's operations on hand-edited files of growing size, each next to the least
// any profile layer must do: read the file once and replace it once durably and atomically
// (temporary file, fsync, rename, fsync of the directory), or read it once and parse it.
// Google Benchmark, wall-clock time.
//   bench_settings [benchmark options]     the timed figures
//   bench_settings fixture FILE BYTES      writes a file of short entries, about BYTES long
//   bench_settings peak FILE               opens FILE as the settings file, restores and saves
//                                          the frame, closes it; prints the peak RSS as JSON

#include "IniFixture.h"

#include "app/SettingsFile.h"
#include "platform/IniText.h"
#include "runtime/Runtime.h"
#include "runtime/Window.h"
#include "windows/Main.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bench::ScratchDirectory* scratch = nullptr;
rt::Window* window = nullptr;

constexpr int SectorEntries = 10000;

std::string fixture(const std::string& name, const std::string& bytes) {
    const std::string path = scratch->file(name);
    bench::writeFile(path, bytes);
    return path;
}

// The whole file in one read, into a buffer nobody fills first: the least a reader of a whole
// file does.
struct WholeFile {
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0;
    std::string_view text() const { return {bytes.get(), size}; }
};

WholeFile readOnce(const std::string& path) {
    WholeFile file;
    const int in = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return file;
    struct stat st {};
    if (fstat(in, &st) == 0 && st.st_size > 0) {
        file.bytes.reset(new char[static_cast<std::size_t>(st.st_size)]);
        const ssize_t got = read(in, file.bytes.get(), static_cast<std::size_t>(st.st_size));
        file.size = got > 0 ? static_cast<std::size_t>(got) : 0;
    }
    close(in);
    return file;
}

// The file as another program leaves it after a change: the same bytes written anew, so that
// nothing read from it before counts any more.
void changeOnDisk(const std::string& path, const std::string& bytes) {
    bench::writeFile(path, bytes);
}

bool readOnceWriteOnce(const std::string& path) {
    const WholeFile whole = readOnce(path);
    const std::string_view bytes = whole.text();
    if (bytes.empty())
        return false;
    const std::string temporary = path + ".tmp";
    const int out = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0)
        return false;
    bool ok = write(out, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    ok = fsync(out) == 0 && ok;
    ok = close(out) == 0 && ok;
    if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0)
        return false;
    const int dir = open(scratch->path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ok = dir >= 0 && fsync(dir) == 0;
    if (dir >= 0)
        close(dir);
    return ok;
}

// The file is changed on disk before each round, as on the placement side.
void PlainReadWrite(benchmark::State& state) {
    const auto size = static_cast<std::size_t>(state.range(0));
    const std::string bytes = bench::handEditedIni(size);
    const std::string path = fixture("plain-" + std::to_string(size) + ".ini", bytes);
    for (auto _ : state) {
        state.PauseTiming();
        changeOnDisk(path, bytes);
        state.ResumeTiming();
        if (!readOnceWriteOnce(path))
            state.SkipWithError("plain read and write failed");
    }
    state.counters["file_bytes"] = static_cast<double>(size);
}

// The frame saves a moved and resized placement, then reads it back, as a window that the
// user moved does at its close and at its next opening; another program changed the file
// since the last call, so nothing kept from it counts.
void Placement(benchmark::State& state) {
    const auto size = static_cast<std::size_t>(state.range(0));
    const std::string bytes = bench::handEditedIni(size);
    const std::string path = fixture("placement-" + std::to_string(size) + ".ini", bytes);
    app::SettingsFile settings;
    settings.OpenSettings(path);
    int flip = 0;
    for (auto _ : state) {
        state.PauseTiming();
        window->setPosition(40 + flip, 30 + flip);
        window->setSize(310 + flip, 195 + flip);
        flip ^= 1;
        changeOnDisk(path, bytes);
        state.ResumeTiming();
        settings.SavePlacement("Main", *window);
        settings.RestorePlacement("Main", *window);
    }
    state.counters["file_bytes"] = static_cast<double>(size);
}

void ReadAndParseSectors(benchmark::State& state) {
    const std::string bytes = bench::iniWithSectors(SectorEntries);
    const std::string path = fixture("plain-sectors.ini", bytes);
    // One read and one parse into views: every line's name and value found once, nothing
    // copied, nothing looked up. The file is changed before each round, as on the other side.
    for (auto _ : state) {
        state.PauseTiming();
        changeOnDisk(path, bytes);
        state.ResumeTiming();
        const WholeFile whole = readOnce(path);
        const std::string_view text = whole.text();
        std::vector<std::pair<std::string_view, std::string_view>> entries;
        for (std::size_t pos = 0; pos < text.size();) {
            const platform::ini::LineSpan line = platform::ini::lineAt(text, pos);
            const platform::ini::LineMeaning m =
                platform::ini::classify(text.substr(line.begin, line.end - line.begin));
            if (m.kind == platform::ini::Kind::Entry)
                entries.emplace_back(m.name, m.value);
            pos = line.next;
        }
        benchmark::DoNotOptimize(entries.data());
    }
}

// What the program does at its exit after the frame closed: the list written back (as it was
// read, so the file stays as it is).
void CloseSettings(benchmark::State& state) {
    const auto entries = static_cast<int>(state.range(0));
    const std::string path =
        fixture("close-" + std::to_string(entries) + ".ini", bench::iniWithSectors(entries));
    for (auto _ : state) {
        state.PauseTiming();
        app::SettingsFile settings;
        settings.OpenSettings(path);
        state.ResumeTiming();
        settings.CloseSettings();
    }
}

// The first exit after a hostile hand edit (HostileExit/1), which rewrites every entry of the
// list, and the same exit without a file (HostileExit/0), next to one plain read and write of
// that file (PlainReadWrite_Hostile).
void HostileExit(benchmark::State& state) {
    const std::string path = scratch->file("hostile.ini");
    const std::string bytes = bench::hostileIni();
    for (auto _ : state) {
        state.PauseTiming();
        if (state.range(0)) {
            // On disk before the clock runs, as a file edited earlier would be.
            bench::writeFile(path, bytes);
            const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0 || fsync(fd) != 0)
                state.SkipWithError("the fixture could not be written");
            if (fd >= 0)
                close(fd);
        } else
            std::remove(path.c_str());
        app::SettingsFile settings;
        settings.OpenSettings(path);
        state.ResumeTiming();
        settings.CloseSettings();
    }
    state.counters["file_bytes"] = state.range(0) ? static_cast<double>(bytes.size()) : 0.0;
}

void PlainReadWriteHostile(benchmark::State& state) {
    const std::string path = fixture("plain-hostile.ini", bench::hostileIni());
    for (auto _ : state)
        if (!readOnceWriteOnce(path))
            state.SkipWithError("plain read and write failed");
}

// On a file this process has not read since it changed: another program wrote it, or this
// is the first run.
void OpenSettings(benchmark::State& state) {
    const std::string bytes = bench::iniWithSectors(SectorEntries);
    const std::string path = fixture("sectors.ini", bytes);
    for (auto _ : state) {
        state.PauseTiming();
        changeOnDisk(path, bytes);
        state.ResumeTiming();
        app::SettingsFile settings;
        settings.OpenSettings(path);
        if (settings.SectorCount() != static_cast<std::size_t>(SectorEntries))
            state.SkipWithError("the list was not read whole");
    }
}

constexpr long Sizes[] = {10 << 10, 100 << 10, 1 << 20};

void registerAll() {
    for (long size : Sizes) {
        benchmark::RegisterBenchmark("PlainReadWrite", PlainReadWrite)
            ->Arg(size)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("Placement", Placement)
            ->Arg(size)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("ReadAndParse_Sectors", ReadAndParseSectors)
        ->Arg(SectorEntries)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    for (int entries : {0, SectorEntries})
        benchmark::RegisterBenchmark("CloseSettings", CloseSettings)
            ->Arg(entries)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    for (int withFile : {0, 1})
        benchmark::RegisterBenchmark("HostileExit", HostileExit)
            ->Arg(withFile)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("PlainReadWrite_Hostile", PlainReadWriteHostile)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("OpenSettings", OpenSettings)
        ->Arg(SectorEntries)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
}

} // namespace

// A frame restored from `path` and saved to it moved, between OpenSettings and CloseSettings:
// the peak memory of the whole process, as a JSON line.
int peak(const std::string& path) {
    rt::initialize("bench_settings");
    {
        app::SettingsFile settings;
        settings.OpenSettings(path);
        rt::Window frame = rt::Window::build(windows::MainDefinition());
        frame.open();
        settings.RestorePlacement("Main", frame);
        frame.setPosition(frame.x() + 3, frame.y() + 2);
        settings.SavePlacement("Main", frame);
        settings.CloseSettings();
    }
    rt::shutdown();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("{\"figure\": \"peak\", \"file\": \"%s\", \"maxrss_kib\": %ld}\n", path.c_str(),
                usage.ru_maxrss);
    return 0;
}

int main(int argc, char** argv) {
    // Placement needs a real window; painting it is not the point.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (argc == 4 && std::string(argv[1]) == "fixture") {
        bench::writeFile(argv[2], bench::shortEntriesIni(std::strtoull(argv[3], nullptr, 10)));
        return 0;
    }
    if (argc == 3 && std::string(argv[1]) == "peak")
        return peak(argv[2]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    rt::initialize("bench_settings");
    bench::ScratchDirectory directory;
    scratch = &directory;
    {
        rt::Window frame = rt::Window::build(windows::MainDefinition());
        window = &frame;
        registerAll();
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        window = nullptr;
    }
    rt::shutdown();
    return 0;
}
