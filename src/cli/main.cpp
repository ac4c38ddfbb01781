#include <cstdio>

int main() {
    std::fputs("usage: norvix-cli COMMAND ...\n", stderr);
    return 2;
}
