/*
 * Starts the program by passing the arguments on; runCorvane builds the QApplication from them.
 */
#include "app/Startup.h"

int main(int argc, char *argv[])
{
    return runCorvane(argc, argv);
}
