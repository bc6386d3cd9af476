// skewprint: draws the value of an expression diagonally across the console.
#include "host/skewprint.h"

int main(int argc, char** argv) { return kesta::host::skewprint_main(argc, argv); }
