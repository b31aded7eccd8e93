// Process entry of the guardian.
#include <windows.h>

#include "app/startup.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) { return pg::RunStartup(); }
