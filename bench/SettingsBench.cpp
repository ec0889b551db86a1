// The settings file's operations on hand-edited files of growing size, each next to the least
// any profile layer must do: read the file once and replace it once atomically (temporary
// file, fsync, rename). Google Benchmark, wall-clock time.

#include "IniFixture.h"

#include "app/SettingsFile.h"
#include "runtime/Runtime.h"
#include "runtime/Window.h"
#include "windows/Main.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <fcntl.h>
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

bool readOnceWriteOnce(const std::string& path) {
    std::string bytes;
    const int in = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    char buffer[1 << 16];
    for (ssize_t got; (got = read(in, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, static_cast<std::size_t>(got));
    close(in);
    const std::string temporary = path + ".tmp";
    const int out = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0)
        return false;
    bool ok = write(out, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    ok = fsync(out) == 0 && ok;
    ok = close(out) == 0 && ok;
    return ok && std::rename(temporary.c_str(), path.c_str()) == 0;
}

void PlainReadWrite(benchmark::State& state) {
    const auto size = static_cast<std::size_t>(state.range(0));
    const std::string path =
        fixture("plain-" + std::to_string(size) + ".ini", bench::handEditedIni(size));
    for (auto _ : state)
        if (!readOnceWriteOnce(path))
            state.SkipWithError("plain read and write failed");
    state.counters["file_bytes"] = static_cast<double>(size);
}

// The frame saves a moved and resized placement, then reads it back, as a window that the
// user moved does at its close and at its next opening.
void Placement(benchmark::State& state) {
    const auto size = static_cast<std::size_t>(state.range(0));
    const std::string path =
        fixture("placement-" + std::to_string(size) + ".ini", bench::handEditedIni(size));
    app::SettingsFile settings;
    settings.OpenSettings(path);
    int flip = 0;
    for (auto _ : state) {
        state.PauseTiming();
        window->setPosition(40 + flip, 30 + flip);
        window->setSize(310 + flip, 195 + flip);
        flip ^= 1;
        state.ResumeTiming();
        settings.SavePlacement("Main", *window);
        settings.RestorePlacement("Main", *window);
    }
    state.counters["file_bytes"] = static_cast<double>(size);
}

void PlainReadWriteSectors(benchmark::State& state) {
    const std::string path = fixture("plain-sectors.ini", bench::iniWithSectors(SectorEntries));
    for (auto _ : state)
        if (!readOnceWriteOnce(path))
            state.SkipWithError("plain read and write failed");
}

void OpenSettings(benchmark::State& state) {
    const std::string path = fixture("sectors.ini", bench::iniWithSectors(SectorEntries));
    for (auto _ : state) {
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
    benchmark::RegisterBenchmark("PlainReadWrite_Sectors", PlainReadWriteSectors)
        ->Arg(SectorEntries)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("OpenSettings", OpenSettings)
        ->Arg(SectorEntries)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char** argv) {
    // Placement needs a real window; painting it is not the point.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    std::string why;
    if (!rt::initialize("bench_settings", why))
        return 3;
    bench::ScratchDirectory directory;
    scratch = &directory;
    {
        rt::Window frame = rt::Window::build(windows::MainWindowDefinition());
        window = &frame;
        registerAll();
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        window = nullptr;
    }
    rt::shutdown();
    return 0;
}
