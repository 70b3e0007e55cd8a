#include <QApplication>

// The start-up sequence is built up in the library as the shell lands; until
// the main window exists the program starts and ends without writing anything.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    return 0;
}
