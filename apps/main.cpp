/*
 * Hands the arguments to run_cli and returns its result as the process's exit status.
 */
#include "apps/cli.h"

int main(int argc, char** argv) {
    return commando::apps::run_cli(argc, argv);
}
