// The in-process figures: each mode is one run of the real program with a driver on its GUI
// thread. Results go out as one JSON line per figure (to $QV_BENCH_OUT, else stdout).
//   bench_inprocess menu [warmups runs]
//   bench_inprocess many COUNT [bare|bare-all]
//   bench_inprocess stack

#include "Figures.h"
#include "Harness.h"

#include <cstdlib>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "menu")
        return bench::menuChoice(argc > 2 ? std::atoi(argv[2]) : 3,
                                 argc > 3 ? std::atoi(argv[3]) : 20);
    if (mode == "many") {
        const int count = argc > 2 ? std::atoi(argv[2]) : 200;
        const std::string side = argc > 3 ? argv[3] : "";
        return bench::timedToProcessEnd([&] {
            return bench::manyWindows(count, side == "bare"       ? bench::Side::BarePerTurn
                                             : side == "bare-all" ? bench::Side::BareAtOnce
                                                                  : bench::Side::Program);
        });
    }
    if (mode == "stack")
        return bench::stackDepth();
    std::cerr
        << "usage: bench_inprocess menu [warmups runs] | many COUNT [bare|bare-all] | stack\n";
    return 2;
}
