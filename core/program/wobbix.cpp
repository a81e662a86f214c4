// The game program.
#include <cstdio>

int main() {
    std::printf("Wobbix Tournament 1.8\n");
    return 0;
}
