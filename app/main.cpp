/*
 * Hands the command line to AppLauncher::main and returns its exit status.
 */
#include "AppLauncher.h"

int main(int argc, char **argv)
{
    return Ilvaren::AppLauncher::main(argc, argv);
}
