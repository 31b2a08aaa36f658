// The engine program: started by the application with one argument, the
// name of the engine's message port.
#include "link.h"

int main(int argc, char** argv) { return EngineMain(argc, argv); }
