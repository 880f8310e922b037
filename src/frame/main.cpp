#include "frame/Application.h"

int main(int argc, char** argv)
{
    return corvane::runCorvane(argc, argv);
}
