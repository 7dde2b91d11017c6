// TarVRK: archives files and folders into one ".tvrk" through 7-Zip and vrk,
// and extracts such archives again.
#include "frontend/flow.h"

int main(int argc, char** argv) {
    const tarvrk::ArgumentList arguments(argv + 1, argv + argc);
    return tarvrk::runTarVrk(tarvrk::hostPlatform(), arguments);
}
