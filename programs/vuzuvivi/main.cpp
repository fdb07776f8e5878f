// vuzuvivi: the one-player practice table.
#include "app/run.h"
#include "programs/vuzuvivi/vuzuvivi.h"

int main(int argc, char** argv) {
    vuzuvivi::Rules rules;
    return app::run_program(argc, argv, vuzuvivi::program(), rules);
}
