#include "Application.h"

int main(int argc, char** argv)
{
    return Dorvane::runApplication(argc, argv);
}
