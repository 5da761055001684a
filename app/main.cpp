#include <cstdio>

int main() {
    std::puts("Corvane: the window is not built yet.");
    return 0;
}
