// A process that only exists: the benchmark starts hundreds of them so the add
// dialog has a long process list to show.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    Sleep(INFINITE);
    return 0;
}
