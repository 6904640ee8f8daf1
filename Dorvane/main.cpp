/*
 * Hands the command line to DorvaneApp::run and returns its exit code.
 */
#include "Shell/DorvaneApp.h"

int main(int argc, char** argv)
{
    return DorvaneApp::run(argc, argv);
}
