// Invariant checks of the fuzz targets.
#pragma once

#include <cstdio>
#include <cstdlib>

// A failed invariant names itself before the crash that libFuzzer reports.
#define Check(ok) \
    do { \
        if (!(ok)) { \
            std::fprintf(stderr, "invariant failed at line %d: %s\n", __LINE__, #ok); \
            std::abort(); \
        } \
    } while (0)
