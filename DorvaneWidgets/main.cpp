/*
 * Starts the widget program and returns its result as the exit code.
 */
#include "WidgetProgram.h"

int main(int argc, char** argv)
{
    return runWidgetProgram(argc, argv);
}
