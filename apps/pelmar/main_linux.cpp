// pelmar: the Linux entry. The arguments are UTF-8 already and go to the
// application without the program name.
#include <string>
#include <vector>

#include "app/startup.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
    return pelmarMain(args);
}
