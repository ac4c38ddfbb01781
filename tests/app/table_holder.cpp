// Holds a table open exclusively, as another program would, until its standard input closes.
#include "store/DbfFile.h"

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    auto table = norvix::store::DbfFile::open(QString::fromLocal8Bit(argv[1]),
                                              norvix::store::DbfFile::Access::Exclusive);
    std::cout << "held" << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    return 0;
}
