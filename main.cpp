// Quorvane: the executable is only the program's entry; everything else lives in its layers.
#include "windows/Main.h"
#include "app/Program.h"

int main(int argc, char** argv) {
    return app::RunProgram(argc, argv, &windows::Main);
}
