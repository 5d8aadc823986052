/*
 * Process entry point; the application delegate's result becomes the exit code.
 */
#include "App/AppDelegate.h"

int main(int argc, char** argv) {
    return vantro::AppDelegate::main(argc, argv);
}
